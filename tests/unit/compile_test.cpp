// The compile entry and the declaration actions: a whole text as "main" and
// the main alias, method declarations with their call types, parameters,
// rest parameter and locals, @CLASS with the moment a class is registered,
// @BASE, @USE and @OPTIONS, their refusals with positions, and the
// exceptions that leave the compilation without a position.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/exception.h"
#include "core/string.h"
#include "engine/code_dump.h"
#include "engine/compile.h"
#include "engine/compiled_code.h"
#include "engine/method.h"
#include "engine/vclass.h"
#include "thrown_exception.h"

namespace {

// Nothing here deletes the string, so references to it stay valid however long a class or method
// holds on to them.
const String& text(const char* value) {
    return *new String(value, L_CLEAN);
}

// A request's stand-in: MAIN in the class table, files for @USE compiled
// into MAIN from texts given by name, and a count of class look-ups that
// would run @autouse.
class Test_environment : public Standalone_compile_environment {
public:
    // MAIN is registered under its own name so that source can refer to it. "page.z" is the first
    // file name added and gets number 0, the file number that compile_page passes, which is why
    // positions in errors start with it.
    Test_environment() : main_class(new VClass(&text("MAIN"))) {
        register_class(*main_class);
        add_file_name("page.z");
    }

    VStateless_class* find_class(const String& name) override {
        // Counts just the look-ups that go through this virtual method. registered_class, which
        // the tests use to inspect the table, leaves the count alone.
        ++lookups;
        return Standalone_compile_environment::find_class(name);
    }

    // Compiles the named text at once, in the middle of the compilation that asked for it, and
    // puts it into MAIN whatever class is being declared there.
    void use_file(const String& file_name, const char* current_file) override {
        used.push_back(std::string(file_name.flatten()) + " from " + current_file);
        // A name that was not prepared gives an empty text, as operator[] adds a missing entry.
        // The reference stays valid even if a nested @USE adds more entries, since std::map does
        // not move its elements.
        const std::string& source = files[file_name.flatten()];
        compile(*this, *main_class, source.c_str(), nullptr, add_file_name(file_name.flatten()));
    }

    VClass* main_class;
    std::map<std::string, std::string> files;
    std::vector<std::string> used;
    int lookups = 0;
};

class CompileTest : public ::testing::Test {
protected:
    // A fresh environment for each test, never deleted, so classes registered in one test are
    // unknown in the next. Within a test, successive compilations build on one another.
    Test_environment& environment = *new Test_environment();

    // Compiles into the same MAIN every time and returns the classes the text contributed, with
    // MAIN first.
    Array<VStateless_class*>& compile_page(const char* source, const String* main_alias = nullptr,
                                           int line_offset = 0) {
        return compile(environment, *environment.main_class, source, main_alias, 0, line_offset);
    }

    // The comment of the exception that compiling source raises.
    std::string error_of(const char* source, int line_offset = 0) {
        // Meant for errors whose position is part of the comment, which carry no source. Refusals
        // that name a source, or have the type zorvel.runtime, are caught directly in their tests.
        Exception e = thrown_exception([&] { compile_page(source, nullptr, line_offset); });
        EXPECT_STREQ(e.type(), "zorvel.compile");
        EXPECT_EQ(e.source(), nullptr);
        return e.comment() ? e.comment() : "";
    }

    VStateless_class* registered(const char* name) { return environment.registered_class(text(name)); }

    // Accepts a null class, so a class that was never registered shows up as a missing method and
    // not as a crash.
    Method* method_of(VStateless_class* value_class, const char* name) {
        return value_class ? value_class->get_method(text(name)) : nullptr;
    }

    Method* main_method(const char* name) { return method_of(environment.main_class, name); }
};

// A null list gives "none", which keeps it apart from an existing but empty list, whose result is
// an empty string. The separator is the one used in declarations.
std::string joined(const Array<const String*>* names) {
    std::string result;
    if (!names)
        return "none";
    for (const String* name : *names)
        result += std::string(result.empty() ? "" : ";") + name->flatten();
    return result;
}

}  // namespace

TEST_F(CompileTest, WholeTextIsMainOrTheMainAlias) {
    Array<VStateless_class*>& classes = compile_page("just text");
    ASSERT_EQ(classes.count(), 1u);
    EXPECT_EQ(classes[0], environment.main_class);
    Method* main = main_method("main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->call_type, Method::CT_ANY);
    EXPECT_EQ(main->params, nullptr);
    EXPECT_EQ(main->locals, nullptr);
    EXPECT_FALSE(main->all_locals);
    EXPECT_EQ(dump_code(*main->code), "EMIT_TEXT 1:1 \"just text\"\n");

    // The alias names the method made from the whole text, so this adds "x" to MAIN and leaves the
    // "main" of the first compilation in place.
    compile_page("other text", &text("x"));
    ASSERT_NE(main_method("x"), nullptr);
    EXPECT_EQ(dump_code(*main_method("x")->code), "EMIT_TEXT 1:1 \"other text\"\n");
    EXPECT_EQ(main_method("main"), main);

    // A declared main takes the alias too; other names keep theirs.
    compile_page("@main[]\ndeclared\n@other[]\n", &text("y"));
    ASSERT_NE(main_method("y"), nullptr);
    EXPECT_EQ(dump_code(*main_method("y")->code), "EMIT_TEXT 2:1 \"declared\"\n");
    EXPECT_NE(main_method("other"), nullptr);
    EXPECT_EQ(main_method("main"), main);
}

TEST_F(CompileTest, DeclarationLines) {
    // A space does not separate parameters, so "b c" is one name. An empty call type is no prefix,
    // and the colon stays in ":x". A star marks the rest parameter when it starts the last name
    // and something follows it, so "*" and the first name in "*a;b" are ordinary. The words
    // "result" and "locals" are taken out of the list of locals, and the latter sets all_locals.
    const struct {
        const char* source;
        const char* name;
        Method::Call_type call_type;
        const char* params;
        const char* locals;
        const char* rest;
        bool all_locals;
    } cases[] = {
        {"@m[]\n", "m", Method::CT_ANY, "none", "none", "", false},
        {"@m[a;b c][x;y] comment\n", "m", Method::CT_ANY, "a;b c", "x;y", "", false},
        {"@static:sum[]\n", "sum", Method::CT_STATIC, "none", "none", "", false},
        {"@:x[]\n", ":x", Method::CT_ANY, "none", "none", "", false},
        {"@m[a;*rest]\n", "m", Method::CT_ANY, "a", "none", "rest", false},
        {"@m[*]\n", "m", Method::CT_ANY, "*", "none", "", false},
        {"@m[*a;b]\n", "m", Method::CT_ANY, "*a;b", "none", "", false},
        {"@m[][result;locals;x]\n", "m", Method::CT_ANY, "none", "x", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // All cases compile into one MAIN, so each new "m" replaces the one before it, and the
        // checks see the method just declared.
        compile_page(c.source);
        Method* method = main_method(c.name);
        ASSERT_NE(method, nullptr);
        EXPECT_EQ(method->call_type, c.call_type);
        EXPECT_EQ(joined(method->params), c.params);
        EXPECT_EQ(joined(method->locals), c.locals);
        EXPECT_EQ(method->rest_param ? method->rest_param->flatten() : std::string(), c.rest);
        EXPECT_EQ(method->all_locals, c.all_locals);
        // The counts stay zero even for methods that declare parameters: a script method describes
        // them in params, and these two fields are left at their defaults.
        EXPECT_EQ(method->min_params, 0);
        EXPECT_EQ(method->max_params, 0);
        EXPECT_EQ(method->native, nullptr);
        EXPECT_EQ(method->result_usage, Method::RU_UNKNOWN);
        EXPECT_EQ(method->call_optimization, Method::CO_OWN_FRAME);
        ASSERT_NE(method->code, nullptr);
    }
}

TEST_F(CompileTest, ResultLocalCompilesTheBodyInExplicitResultMode) {
    // The body holds nothing but white space and an assignment to $result, which this mode
    // accepts.
    compile_page("@m[][result]\n  $result[1]\n");
    EXPECT_EQ(error_of("@m[][locals;result]\n  text\n"),
              "page.z(2:3): syntax error, unexpected BAD_NONWHITESPACE_CHARACTER_IN_EXPLICIT_RESULT_MODE, "
              "expecting $end");
    // The mode ends with its method.
    compile_page("@m[][result]\n@n[]\ntext\n");
}

TEST_F(CompileTest, OnlyTheStaticPrefixIsAllowed) {
    // Caught directly because this exception has the rejected prefix as its source and no position
    // in its comment, which error_of would report as a failure.
    Exception e = thrown_exception([&] { compile_page("@dynamic:sum[]\n"); });
    EXPECT_STREQ(e.type(), "zorvel.compile");
    ASSERT_NE(e.source(), nullptr);
    EXPECT_STREQ(e.source()->flatten(), "dynamic");
    EXPECT_STREQ(e.comment(), "incorrect method call type. the only valid call type method prefix is 'static'");
}

TEST_F(CompileTest, ADeclaredClassIsRegisteredAtItsFirstMethod) {
    // Without a method the class is never registered.
    Array<VStateless_class*>& none = compile_page("@CLASS\nFoo\n");
    // The one class returned is MAIN. Foo was named but had no method, so it is neither listed nor
    // registered.
    EXPECT_EQ(none.count(), 1u);
    EXPECT_EQ(registered("Foo"), nullptr);

    // Trailing spaces after the class name and the blank line below it are ignored. The method
    // written above @CLASS belongs to MAIN, and both methods written below it go to Foo.
    Array<VStateless_class*>& classes = compile_page("@before[]\n@CLASS\nFoo  \n\n@m[]\n@n[]\n");
    VStateless_class* foo = registered("Foo");
    ASSERT_NE(foo, nullptr);
    ASSERT_EQ(classes.count(), 2u);
    EXPECT_EQ(classes[0], environment.main_class);
    EXPECT_EQ(classes[1], foo);
    EXPECT_NE(method_of(foo, "m"), nullptr);
    EXPECT_NE(method_of(foo, "n"), nullptr);
    EXPECT_EQ(main_method("m"), nullptr);
    EXPECT_NE(main_method("before"), nullptr);
    EXPECT_EQ(method_of(foo, "before"), nullptr);

    // Declared again, it replaces the registered class.
    compile_page("@CLASS\nFoo\n@other[]\n");
    // The table now holds a different object. The pointer foo still refers to the old class, which
    // the second compilation did not extend.
    EXPECT_NE(registered("Foo"), foo);
    EXPECT_NE(method_of(registered("Foo"), "other"), nullptr);
}

TEST_F(CompileTest, BaseIsLookedUpAndAttached) {
    compile_page("@CLASS\nParent\n@inherited[]\n");
    VStateless_class* parent = registered("Parent");
    Array<VStateless_class*>& classes = compile_page("@CLASS\nChild\n@BASE\nParent\n@own[]\n");
    VStateless_class* child = registered("Child");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(classes.count(), 2u);
    EXPECT_EQ(child->base_class(), parent);
    // The two classes hold the same Method object, so inheriting copies the entry and not the
    // method.
    EXPECT_EQ(method_of(child, "inherited"), method_of(parent, "inherited"));
    EXPECT_NE(method_of(child, "own"), nullptr);
    // Naming the base is the one place in both compilations that goes through find_class.
    // Declaring and registering a class does not, so it would not run @autouse.
    EXPECT_EQ(environment.lookups, 1);
}

TEST_F(CompileTest, UseCompilesTheFilesAtOnceIntoMain) {
    environment.files["lib.z"] = "@helper[]\n";
    environment.files["text.z"] = "used text";
    // @USE stands inside the declaration of Foo, before its first method. This checks both that
    // the used files go to MAIN and that Foo is still the class being declared afterwards.
    compile_page("@main[]\nown\n@CLASS\nFoo\n@USE\nlib.z\n\ntext.z\n@m[]\n");
    // The files are compiled in the order listed, the blank line between them is skipped, and the
    // current file is the page that holds the @USE.
    EXPECT_EQ(environment.used, (std::vector<std::string>{"lib.z from page.z", "text.z from page.z"}));
    EXPECT_NE(main_method("helper"), nullptr);
    // The used text replaces the main declared before it.
    EXPECT_EQ(dump_code(*main_method("main")->code), "EMIT_TEXT 2/1:1 \"used text\"\n");
    EXPECT_NE(method_of(registered("Foo"), "m"), nullptr);
}

TEST_F(CompileTest, ClassOptions) {
    // The options become the defaults for the methods that follow, so "m" is static and has all
    // its variables local without saying so itself.
    compile_page("@CLASS\nS\n@OPTIONS\nstatic\nlocals\n@m[]\n@dynamic_one[]\n");
    VStateless_class* s = registered("S");
    EXPECT_EQ(s->default_call_type, Method::CT_STATIC);
    EXPECT_TRUE(s->locals_option);
    EXPECT_EQ(method_of(s, "m")->call_type, Method::CT_STATIC);
    EXPECT_TRUE(method_of(s, "m")->all_locals);

    // A prefix on the method wins over the class option: "n" is static although the class is
    // dynamic.
    compile_page("@CLASS\nD\n@OPTIONS\ndynamic\n@m[]\n@static:n[]\n");
    EXPECT_EQ(method_of(registered("D"), "m")->call_type, Method::CT_DYNAMIC);
    EXPECT_EQ(method_of(registered("D"), "n")->call_type, Method::CT_STATIC);

    // Options outlive the compilation: a second file compiled into MAIN may
    // not set the call type again.
    compile_page("@OPTIONS\nstatic\n@m[]\n");
    EXPECT_EQ(main_method("m")->call_type, Method::CT_STATIC);
    // MAIN kept its call type from the compilation before, so this second option is refused even
    // though it stands in a new text. The exception is a runtime one without a position, so
    // error_of does not fit.
    Exception e = thrown_exception([&] { compile_page("@OPTIONS\ndynamic\n"); });
    EXPECT_STREQ(e.type(), "zorvel.runtime");
    EXPECT_EQ(e.source(), nullptr);
    EXPECT_STREQ(e.comment(), "You can specify call type option in a class only once");
}

TEST_F(CompileTest, PartialClassesReceiveLaterMethods) {
    compile_page("@CLASS\nFoo\n@OPTIONS\npartial\n@a[]\n");
    VStateless_class* foo = registered("Foo");
    ASSERT_NE(foo, nullptr);
    EXPECT_TRUE(foo->partial_option);

    // The text marks the class as partial again, and its methods are added to the registered Foo.
    // The returned list holds MAIN alone because no new class was made.
    Array<VStateless_class*>& classes = compile_page("@CLASS\nFoo\n@OPTIONS\npartial\n@b[]\n");
    EXPECT_EQ(classes.count(), 1u);
    EXPECT_EQ(registered("Foo"), foo);
    EXPECT_NE(method_of(foo, "a"), nullptr);
    EXPECT_NE(method_of(foo, "b"), nullptr);
    EXPECT_EQ(main_method("b"), nullptr);
    // Appending looks at the class table directly, without @autouse.
    EXPECT_EQ(environment.lookups, 0);

    // A base may not be set while appending.
    EXPECT_EQ(error_of("@CLASS\nFoo\n@OPTIONS\npartial\n@BASE\nMAIN\n"),
              "page.z(6:5): can't set base while appending methods to class 'Foo'");
}

TEST_F(CompileTest, DeclarationErrors) {
    // Both classes are registered without the partial option: A serves as a base in the cases
    // below, and Plain as a class that refuses further methods.
    compile_page("@CLASS\nA\n@a[]\n");
    compile_page("@CLASS\nPlain\n@p[]\n");
    const std::string long_name(600, 'n');
    const std::string long_source = "@" + long_name + "\nx\n";
    // The message quotes at most 512 characters of the name, so 88 of the 600 are cut off.
    const std::string long_message = "page.z(2:2): '" + long_name.substr(0, 512) +
                                     "' invalid special name. valid names are 'CLASS', 'USE', 'BASE' and 'OPTIONS'.";
    // The cases share one environment, and the class C can be declared again and again because
    // each case fails before its first method and so never registers it. An invalid option is
    // reported just past its last character: "bogus" fills columns 1 to 5 and gives 2:6, and
    // "partial" gives 2:8.
    const struct {
        std::string source;
        std::string error;
    } cases[] = {
        {"@CLASS\nA\nB\n", "page.z(3:2): @CLASS must contain only one line with class name (contains more then one)"},
        {"@foo\n", "page.z(1:5): @foo is empty"},
        {"@foo\n\n\n", "page.z(2:1): @foo is empty"},
        {"@foo\nx\n", "page.z(2:2): 'foo' invalid special name. valid names are 'CLASS', 'USE', 'BASE' and 'OPTIONS'."},
        {long_source, long_message},
        {"@OPTIONS\nbogus\n@m[]\n",
         "page.z(2:6): 'bogus' invalid option. valid options are 'partial', 'locals', 'static' and 'dynamic'"},
        {"@OPTIONS\npartial\n", "page.z(2:8): 'partial' option should be used straight after @CLASS"},
        {"@CLASS\nPlain\n@OPTIONS\npartial\n",
         "page.z(4:8): can't append methods to 'Plain' - the class wasn't marked as partial"},
        {"@CLASS\nC\n@BASE\nNone\n", "page.z(4:5): None: undefined class in @BASE"},
        {"@CLASS\nC\n@BASE\nA\nB\n", "page.z(5:2): @BASE must contain sole name"},
        {"@CLASS\nC\n@BASE\nC\n", "page.z(4:2): @CLASS equals @BASE"},
        {"@CLASS\nC\n@BASE\nA\n@BASE\nA\n", "page.z(6:2): class already have a base 'A'"},
        {"@CLASS\nC\n@USE\n@m[]\n", "page.z(3:5): @USE is empty"},
        {"@CLASS\nC\nD", "page.z(2:2): syntax error, unexpected $end, expecting '\\n'"},
    };
    for (const auto& c : cases) {
        // The trace is cut to 40 characters so that the case with the 600-character name does not
        // flood the output.
        SCOPED_TRACE(c.source.substr(0, 40));
        EXPECT_EQ(error_of(c.source.c_str()), c.error);
    }
}

TEST_F(CompileTest, ErrorPositionsCountFromTheLineOffset) {
    EXPECT_EQ(error_of("^f(1", 9), "page.z(10:4): syntax error, unexpected $end, expecting ';' or ')'");
    // An error met at the first character of a line is reported at the end
    // of the line before.
    EXPECT_EQ(error_of("$x(1+\n1+\n1+\n1+\n1+\n1+\n1+\n1+\n1+\n)"), "page.z(9:3): syntax error, unexpected ')'");
}

TEST_F(CompileTest, NothingIsUndoneOnFailure) {
    // Kept is registered when its method "a" is declared, which happens before the compiler
    // reaches @foo. The failure does not take the class or the method back.
    EXPECT_EQ(error_of("@CLASS\nKept\n@a[]\n@foo\n"), "page.z(4:5): @foo is empty");
    ASSERT_NE(registered("Kept"), nullptr);
    EXPECT_NE(method_of(registered("Kept"), "a"), nullptr);

    // Exceptions of the analysis pass through without a position.
    environment.main_class->lock();
    // Storing the text as "main" fails because MAIN is locked. That exception comes from the class
    // and not from the parser, so it carries its own comment.
    Exception e = thrown_exception([&] { compile_page("text"); });
    EXPECT_STRNE(e.comment(), "");
    // Searching backwards from position 0 can match just at the start, so any result other than 0
    // means that the comment does not begin with a position.
    EXPECT_NE(std::string(e.comment()).rfind("page.z(", 0), 0u);
}
