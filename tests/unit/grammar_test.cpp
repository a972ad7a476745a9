// The grammar and code generation: source texts with the dumps of the code
// they compile to (one per construct and per merge), declarations as the
// grammar hands them on, syntax errors with their messages and positions, and
// the refusals found while building code.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/exception.h"
#include "core/string.h"
#include "engine/code_dump.h"
#include "engine/compile.h"
#include "engine/compile_actions.h"
#include "engine/compile_error.h"
#include "engine/compile_state.h"
#include "engine/stateless_class.h"
#include "thrown_exception.h"

namespace {

// A null base makes a root class. Neither the name nor the class is freed here.
VStateless_class* make_class(const char* name, VStateless_class* base) {
    return new VStateless_class(new String(name, L_CLEAN), base);
}

// What one compilation gave: the analyser's result, the methods it
// compiled with the dump of every body in order, and the positioned error
// report when it failed.
struct Compiled {
    // 0 means the source compiled, 1 a syntax error or a refusal by the code builders, and 2 an
    // overflow of the analyser's stack.
    int result = 0;
    // Allocated on the heap because the tests look into its defined methods after compile_text has
    // returned.
    Standalone_compile_environment* environment = nullptr;
    std::string dump;
    std::string error;
};

// Compiles source into target (a class without base when null).
Compiled compile_text(const std::string& source, VStateless_class* target = nullptr) {
    Compiled compiled;
    compiled.environment = new Standalone_compile_environment();
    // The scope makes this environment the current one for the compilation, so it has to be set up
    // before the state is built and the source parsed.
    Compile_environment_scope scope(*compiled.environment);
    // The state works on the characters of source itself, which the caller's string keeps alive
    // until this function returns.
    Compile_state state(nullptr, target ? target : make_class("MAIN", nullptr), source.c_str(), 0);
    // Syntax errors and refusals come back as a result with the details left in state. An
    // exception raised during the analysis, such as a malformed number, passes straight through
    // this function.
    compiled.result = parse_source(state);
    // The bodies are joined in the order of definition with nothing between them, so a test that
    // needs to tell methods apart dumps each one itself.
    for (const auto* defined : compiled.environment->defined_methods())
        compiled.dump += dump_code(*defined->method->code);
    if (compiled.result != 0) {
        // Turns what the failed analysis left in state into an exception whose comment has the
        // form "page.z(line:column): message". The place in the source is part of that text, which
        // is why no source string is expected.
        Exception e = thrown_exception([&] { raise_compile_error(state, "page.z"); });
        EXPECT_STREQ(e.type(), "zorvel.compile");
        EXPECT_EQ(e.source(), nullptr);
        compiled.error = e.comment();
    }
    return compiled;
}

struct Code_case {
    const char* source;
    const char* dump;
};

// Each source is compiled on its own in a new environment, so cases cannot affect one another. The
// trace adds the source text to a failure, as the dumps alone would not tell which case it was.
void expect_dumps(const Code_case* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(cases[i].source);
        Compiled compiled = compile_text(cases[i].source);
        EXPECT_EQ(compiled.result, 0) << compiled.error;
        EXPECT_EQ(compiled.dump, cases[i].dump);
    }
}

}  // namespace

// A dump line holds the opcode, then line:column and the literal it came from. Common sequences
// are merged: "$x" is a single FETCH_READ_CTX_EMIT, and "$x.y" a single FETCH_PATH2_EMIT. A third
// part no longer fits, so "$x.y.z" ends in a separate LIT_AT and FETCH_EMIT. A change to the
// merging shows up here as a different opcode even when the program would behave the same.
TEST(GrammarCode, ReadsAndWritesVariables) {
    // In assignments with [...] or (...) the value is computed before the target: "$x[a$y]"
    // collects "a" from column 4 and y from column 6, then stores into x. With {...} the container
    // and the name come first and the body hangs on STORE_CODE as a nested block. An empty "$x[]"
    // still stores an empty literal, placed at 1:1 because it has no text of its own.
    const Code_case cases[] = {
        {"text", "EMIT_TEXT 1:1 \"text\"\n"},
        {"$x", "FETCH_READ_CTX_EMIT 1:2 \"x\"\n"},
        {"${x}.", "FETCH_READ_CTX_EMIT 1:3 \"x\"\nEMIT_TEXT 1:5 \".\"\n"},
        {"$x.y", "FETCH_PATH2_EMIT 1:2 \"x\" 1:4 \"y\"\n"},
        {"$x.$y", "FETCH_INDIRECT_EMIT 1:2 \"x\" 1:5 \"y\"\n"},
        {"$x.y.z", "FETCH_PATH2 1:2 \"x\" 1:4 \"y\"\nLIT_AT 1:6 \"z\"\nFETCH_EMIT\n"},
        {"$self", "SELF\nEMIT\n"},
        {"$self.x", "FETCH_SELF_EMIT 1:7 \"x\"\n"},
        {"$self.x.y", "FETCH_SELF 1:7 \"x\"\nLIT_AT 1:9 \"y\"\nFETCH_EMIT\n"},
        {"$MAIN:x", "CLASS_REF 1:2 \"MAIN\"\nLIT_AT 1:7 \"x\"\nFETCH_EMIT\n"},
        // A name with $ parts is collected as text, a [code] part as an object.
        {"$a$b", "READ_CTX\nCOLLECT_TEXT {\n  EMIT_TEXT 1:2 \"a\"\n  READ_CTX\n  LIT_AT 1:4 \"b\"\n  FETCH_EMIT\n}\nFETCH_EMIT\n"},
        {"$a.[b]", "FETCH_READ_CTX 1:2 \"a\"\nCOLLECT_OBJECT {\n  EMIT_TEXT 1:5 \"b\"\n}\nFETCH_EMIT\n"},
        // Assignments: the single store opcodes for a plain name in a container.
        {"$x[text]", "LIT_AT 1:4 \"text\"\nSTORE_FRAME 1:2 \"x\"\n"},
        {"$x[]", "LIT_AT 1:1 \"\"\nSTORE_FRAME 1:2 \"x\"\n"},
        {"$x[a[b]c]", "LIT_AT 1:4 \"a[b]c\"\nSTORE_FRAME 1:2 \"x\"\n"},
        {"$x[a$y]", "COLLECT_OBJECT {\n  EMIT_TEXT 1:4 \"a\"\n  FETCH_READ_CTX_EMIT 1:6 \"y\"\n}\nSTORE_FRAME 1:2 \"x\"\n"},
        {"$.x[v]", "LIT_AT 1:5 \"v\"\nSTORE_WRITE_CTX 1:3 \"x\"\n"},
        {"$self.x(1)", "ENTER_EXPR\nLIT_AT 1:9 double(1)\nSTORE_SELF_EXPR 1:7 \"x\"\n"},
        {"$x(^g[])", "ENTER_EXPR\nMAIN_METHOD_REF 1:5 \"g\"\nINVOKE null\nSTORE_FRAME_EXPR 1:2 \"x\"\n"},
        {"$a.b(1)", "ENTER_EXPR\nLIT_AT 1:6 double(1)\nFETCH_FRAME 1:2 \"a\"\nLIT_AT 1:4 \"b\"\nSTORE_EXPR\n"},
        {"$x{code}", "FRAME\nLIT_AT 1:2 \"x\"\nSTORE_CODE {\n  EMIT_TEXT 1:4 \"code\"\n}\n"},
        {"$x{}", "FRAME\nLIT_AT 1:2 \"x\"\nSTORE_CODE {\n}\n"},
        {"$MAIN:x[v]", "LIT_AT 1:9 \"v\"\nCLASS_REF 1:2 \"MAIN\"\nLIT_AT 1:7 \"x\"\nSTORE\n"},
    };
    expect_dumps(cases, sizeof cases / sizeof cases[0]);
}

// The bracket decides how a parameter is passed. [...] gives a literal or a COLLECT_OBJECT block,
// {...} gives MAKE_CODE_CLOSURE even when it is empty, and (...) gives MAKE_EXPR_CLOSURE unless it
// is one plain literal. A double-quoted string never counts as such a literal here, not even an
// empty one, while a single-quoted 'q' does.
TEST(GrammarCode, CallsAndParameters) {
    // "^x[]" has no parameter list at all, shown as null, but "^x[;]" and "^x[][]" both give two
    // empty parameters. In the ^rem case the inner brackets are matched, so the skipped part ends
    // at column 23 and "b" is reported at column 24. A class prefix makes rem an ordinary method,
    // as in "^MAIN:rem[x]".
    const Code_case cases[] = {
        {"^x[]", "MAIN_METHOD_REF 1:2 \"x\"\nINVOKE_EMIT null\n"},
        {"^x[;]", "MAIN_METHOD_REF 1:2 \"x\"\nINVOKE_EMIT {\n  LIT_AT 1:1 \"\"\n  LIT_AT 1:1 \"\"\n}\n"},
        {"^x[][]", "MAIN_METHOD_REF 1:2 \"x\"\nINVOKE_EMIT {\n  LIT_AT 1:1 \"\"\n  LIT_AT 1:1 \"\"\n}\n"},
        {"^x{}", "MAIN_METHOD_REF 1:2 \"x\"\nINVOKE_EMIT {\n  MAKE_CODE_CLOSURE {\n  }\n}\n"},
        {"^f{a;b}", "MAIN_METHOD_REF 1:2 \"f\"\nINVOKE_EMIT {\n  MAKE_CODE_CLOSURE {\n    EMIT_TEXT 1:4 \"a\"\n  }\n"
                    "  MAKE_CODE_CLOSURE {\n    EMIT_TEXT 1:6 \"b\"\n  }\n}\n"},
        {"^f[a;$c]", "MAIN_METHOD_REF 1:2 \"f\"\nINVOKE_EMIT {\n  LIT_AT 1:4 \"a\"\n  COLLECT_OBJECT {\n"
                     "    FETCH_READ_CTX_EMIT 1:7 \"c\"\n  }\n}\n"},
        {"^if($a){yes}{no}", "MAIN_METHOD_REF 1:2 \"if\"\nINVOKE_EMIT {\n  MAKE_EXPR_CLOSURE {\n    ENTER_EXPR\n"
                             "    FETCH_READ_CTX 1:6 \"a\"\n    EMIT_EXPR\n  }\n  MAKE_CODE_CLOSURE {\n"
                             "    EMIT_TEXT 1:9 \"yes\"\n  }\n  MAKE_CODE_CLOSURE {\n    EMIT_TEXT 1:14 \"no\"\n  }\n}\n"},
        // A (...) part that is one literal is passed as it is.
        {"^f(2)", "MAIN_METHOD_REF 1:2 \"f\"\nINVOKE_EMIT {\n  LIT_AT 1:4 double(2)\n}\n"},
        {"^f(abc)", "MAIN_METHOD_REF 1:2 \"f\"\nINVOKE_EMIT {\n  LIT_AT 1:4 \"abc\"\n}\n"},
        {"^f(true)", "MAIN_METHOD_REF 1:2 \"f\"\nINVOKE_EMIT {\n  LIT_AT 1:1 bool(true)\n}\n"},
        {"^f('q')", "MAIN_METHOD_REF 1:2 \"f\"\nINVOKE_EMIT {\n  LIT_AT 1:5 \"q\"\n}\n"},
        {"^f(\"a$b\")", "MAIN_METHOD_REF 1:2 \"f\"\nINVOKE_EMIT {\n  MAKE_EXPR_CLOSURE {\n    ENTER_EXPR\n"
                        "    COLLECT_TEXT {\n      EMIT_TEXT 1:5 \"a\"\n      FETCH_READ_CTX_EMIT 1:7 \"b\"\n    }\n"
                        "    EMIT_EXPR\n  }\n}\n"},
        {"^f(\"\")", "MAIN_METHOD_REF 1:2 \"f\"\nINVOKE_EMIT {\n  MAKE_EXPR_CLOSURE {\n    ENTER_EXPR\n"
                     "    COLLECT_TEXT {\n    }\n    EMIT_EXPR\n  }\n}\n"},
        // Call names: a path, a class prefix, the constructor form.
        {"^a.b[]", "FETCH_PATH2 1:2 \"a\" 1:4 \"b\"\nINVOKE_EMIT null\n"},
        {"^self.m[]", "FETCH_SELF 1:7 \"m\"\nINVOKE_EMIT null\n"},
        {"^MAIN:rem[x]", "CLASS_REF 1:2 \"MAIN\"\nLIT_AT 1:7 \"rem\"\nFETCH\nINVOKE_EMIT {\n  LIT_AT 1:11 \"x\"\n}\n"},
        {"^Cls::create[]", "NEW_OBJECT_EMIT 1:2 \"Cls\" 1:7 \"create\" null\n"},
        {"^Cls::create[a]", "NEW_OBJECT_EMIT 1:2 \"Cls\" 1:7 \"create\" {\n  LIT_AT 1:14 \"a\"\n}\n"},
        {"$x(^Cls::create[])", "ENTER_EXPR\nNEW_OBJECT 1:5 \"Cls\" 1:10 \"create\" null\nSTORE_FRAME_EXPR 1:2 \"x\"\n"},
        // Any other form after Name:: keeps the marker.
        {"^Cls::a.b[]", "CLASS_REF 1:2 \"Cls\"\nCONSTRUCTOR_PREFIX\nLIT_AT 1:7 \"a\"\nFETCH\nLIT_AT 1:9 \"b\"\nFETCH\n"
                        "INVOKE_EMIT null\n"},
        // ^rem compiles to nothing, whatever it holds.
        {"a^rem[anything ^here[]]b", "EMIT_TEXT 1:1 \"a\"\nEMIT_TEXT 1:24 \"b\"\n"},
    };
    expect_dumps(cases, sizeof cases / sizeof cases[0]);
}

TEST(GrammarCode, Expressions) {
    // Each source is $x(...), so the expression sits between ENTER_EXPR and
    // STORE_FRAME_EXPR.
    const Code_case cases[] = {
        {"$x(1 < 2 == 3)", "ENTER_EXPR\nLIT_AT 1:4 double(1)\nLIT_AT 1:8 double(2)\nLIT_AT 1:13 double(3)\nNEQ\nNLT\n"
                           "STORE_FRAME_EXPR 1:2 \"x\"\n"},
        {"$x(-1 * 2)", "ENTER_EXPR\nLIT_AT 1:5 double(1)\nNEGATE\nLIT_AT 1:9 double(2)\nTIMES\nSTORE_FRAME_EXPR 1:2 \"x\"\n"},
        {"$x(+a)", "ENTER_EXPR\nLIT_AT 1:5 \"a\"\nSTORE_FRAME_EXPR 1:2 \"x\"\n"},
        {"$x(def $y | $z)", "ENTER_EXPR\nFETCH_READ_CTX 1:9 \"y\"\nFETCH_READ_CTX 1:14 \"z\"\nBITOR\nIS_DEF\n"
                            "STORE_FRAME_EXPR 1:2 \"x\"\n"},
        {"$x(def $y && $z)", "ENTER_EXPR\nFETCH_READ_CTX 1:9 \"y\"\nIS_DEF\nLIT {\n  FETCH_READ_CTX 1:15 \"z\"\n}\nAND_THEN\n"
                             "STORE_FRAME_EXPR 1:2 \"x\"\n"},
        {"$x(a || b !|| c)", "ENTER_EXPR\nLIT_AT 1:4 \"a\"\nLIT {\n  LIT_AT 1:9 \"b\"\n}\nOR_ELSE\nLIT_AT 1:15 \"c\"\nLXOR\n"
                             "STORE_FRAME_EXPR 1:2 \"x\"\n"},
        {"$x(!~a)", "ENTER_EXPR\nLIT_AT 1:6 \"a\"\nBITNOT\nLNOT\nSTORE_FRAME_EXPR 1:2 \"x\"\n"},
        {"$x(1 - 2 \\ 3 % 4)", "ENTER_EXPR\nLIT_AT 1:4 double(1)\nLIT_AT 1:8 double(2)\nLIT_AT 1:12 double(3)\nIDIVIDE\n"
                              "LIT_AT 1:16 double(4)\nREMAINDER\nMINUS\nSTORE_FRAME_EXPR 1:2 \"x\"\n"},
        {"$x(a eq b)", "ENTER_EXPR\nLIT_AT 1:4 \"a\"\nLIT_AT 1:9 \"b\"\nSEQ\nSTORE_FRAME_EXPR 1:2 \"x\"\n"},
        {"$x($y is string)", "ENTER_EXPR\nFETCH_READ_CTX 1:5 \"y\"\nLIT_AT 1:10 \"string\"\nTYPE_IS\n"
                             "STORE_FRAME_EXPR 1:2 \"x\"\n"},
        {"$x(-f a)", "ENTER_EXPR\nLIT_AT 1:7 \"a\"\nFILE_TEST\nSTORE_FRAME_EXPR 1:2 \"x\"\n"},
        // Bare words: numbers when they start with a digit.
        {"$x(0x10)", "ENTER_EXPR\nLIT_AT 1:4 double(16)\nSTORE_FRAME_EXPR 1:2 \"x\"\n"},
        {"$x(.5)", "ENTER_EXPR\nLIT_AT 1:4 \".5\"\nSTORE_FRAME_EXPR 1:2 \"x\"\n"},
        {"$x(a1)", "ENTER_EXPR\nLIT_AT 1:4 \"a1\"\nSTORE_FRAME_EXPR 1:2 \"x\"\n"},
        {"$x(false)", "ENTER_EXPR\nLIT_AT 1:1 bool(false)\nSTORE_FRAME_EXPR 1:2 \"x\"\n"},
        {"$x(^f[])", "ENTER_EXPR\nMAIN_METHOD_REF 1:5 \"f\"\nINVOKE null\nSTORE_FRAME_EXPR 1:2 \"x\"\n"},
    };
    expect_dumps(cases, sizeof cases / sizeof cases[0]);
}

TEST(GrammarCode, BaseClassPrefix) {
    // BASE needs a class with a parent, so this test passes its own target instead of the default
    // MAIN, which has none.
    VStateless_class* derived = make_class("Derived", make_class("Parent", nullptr));
    Compiled compiled = compile_text("^BASE:m[]^BASE::create[]", derived);
    ASSERT_EQ(compiled.result, 0) << compiled.error;
    // BASE is replaced by the name of the parent during compilation, but the positions remain
    // those of the word BASE in the source: column 2 in the first call and 11 in the second, which
    // starts after nine characters.
    EXPECT_EQ(compiled.dump,
              "CLASS_REF 1:2 \"Parent\"\nLIT_AT 1:7 \"m\"\nFETCH\nINVOKE_EMIT null\n"
              "NEW_OBJECT_EMIT 1:11 \"Parent\" 1:17 \"create\" null\n");
}

TEST(GrammarDeclarations, MethodsAndControlMethods) {
    Compiled compiled = compile_text("\n# note\n@CLASS\nFoo\n\n@m[a;b][result;x] comment\n^x[]\n  ^y[]\n\n@n[]\ntext\n");
    ASSERT_EQ(compiled.result, 0) << compiled.error;
    const auto& defined = compiled.environment->defined_methods();
    // An assertion rather than an expectation, because the checks below index both methods.
    ASSERT_EQ(defined.count(), 2u);

    const Method& m = *defined[0]->method;
    EXPECT_STREQ(defined[0]->name->flatten(), "m");
    // The compilation started with MAIN as its target, so the owner shows that @CLASS took effect
    // before the first method was defined.
    EXPECT_STREQ(defined[0]->owner->name_cstr(), "Foo");
    ASSERT_EQ(m.param_count(), 2);
    EXPECT_STREQ((*m.params)[1]->flatten(), "b");
    // The second bracket names two words but only x becomes a local: result switches the body to
    // explicit-result mode instead.
    ASSERT_EQ(m.locals->count(), 1u);
    EXPECT_STREQ((*m.locals)[0]->flatten(), "x");
    // In explicit-result mode the line break and the indentation between the two calls produce no
    // EMIT_TEXT.
    EXPECT_EQ(dump_code(*m.code),
              "MAIN_METHOD_REF 7:2 \"x\"\nINVOKE_EMIT null\nMAIN_METHOD_REF 8:4 \"y\"\nINVOKE_EMIT null\n");

    EXPECT_STREQ(defined[1]->name->flatten(), "n");
    // The line break that ends the body is not part of its text.
    EXPECT_EQ(dump_code(*defined[1]->method->code), "EMIT_TEXT 11:1 \"text\"\n");
}

TEST(GrammarDeclarations, WholeSourceIsOneBody) {
    // Without any @ declaration the whole source becomes the body of one method called main. The
    // parameter of ^f starts with the line break, so its literal "\nb" is placed at 2:6, on the
    // line of the bracket, while c is found at 3:4.
    Compiled compiled = compile_text("a\n  ^f[\nb;$c]");
    ASSERT_EQ(compiled.result, 0) << compiled.error;
    ASSERT_EQ(compiled.environment->defined_methods().count(), 1u);
    EXPECT_STREQ(compiled.environment->defined_methods()[0]->name->flatten(), "main");
    EXPECT_EQ(compiled.dump, "EMIT_TEXT 1:1 \"a\\n  \"\nMAIN_METHOD_REF 2:4 \"f\"\nINVOKE_EMIT {\n  LIT_AT 2:6 \"\\nb\"\n"
                             "  COLLECT_OBJECT {\n    FETCH_READ_CTX_EMIT 3:4 \"c\"\n  }\n}\n");
}

TEST(GrammarDeclarations, BracketsLeaveExplicitResultModeForTheirInside) {
    // Text inside [...] is allowed in an explicit-result body; text after it
    // is not.
    Compiled inside = compile_text("@m[][result]\n$x[text] ^f[a]{}\n");
    EXPECT_EQ(inside.result, 0) << inside.error;
    Compiled after = compile_text("@m[][result]\n$x[text]t\n");
    EXPECT_EQ(after.error, "page.z(2:9): syntax error, unexpected BAD_NONWHITESPACE_CHARACTER_IN_EXPLICIT_RESULT_MODE, "
                           "expecting $end");
}

TEST(GrammarErrors, MessagesAndPositions) {
    // An unexpected $end is reported at the last character read, so the four characters of "^f(1"
    // give 1:4. EON stands for a name that stops where another part must follow, as in "$x.". The
    // refusals at the end come from the code builders and carry a position but no "syntax error"
    // prefix.
    const struct {
        const char* source;
        const char* error;
    } cases[] = {
        {"^f(1", "page.z(1:4): syntax error, unexpected $end, expecting ';' or ')'"},
        {"^f{a", "page.z(1:4): syntax error, unexpected $end, expecting ';' or '}'"},
        {"$x(1", "page.z(1:4): syntax error, unexpected $end, expecting ')'"},
        {"${x", "page.z(1:3): syntax error, unexpected $end, expecting '}'"},
        {"^f(\"a)", "page.z(1:6): syntax error, unexpected $end, expecting '\"'"},
        {"^f('a)", "page.z(1:6): syntax error, unexpected $end, expecting '''"},
        {"^f", "page.z(1:2): syntax error, unexpected $end, expecting '[' or '{' or '('"},
        {"^f]", "page.z(1:3): syntax error, unexpected ']', expecting '[' or '{' or '('"},
        {"$x.", "page.z(1:3): syntax error, unexpected EON, expecting STRING or '[' or '$'"},
        {"$x[a;b]", "page.z(1:5): syntax error, unexpected ';', expecting STRING or '$' or '^'"},
        {"$Cls::x", "page.z(1:5): syntax error, unexpected EON, expecting STRING or '[' or '$'"},
        {"@m[", "page.z(1:3): syntax error, unexpected $end, expecting ']'"},
        {"@m", "page.z(1:2): syntax error, unexpected $end, expecting '\\n' or '['"},
        {"@CLASS\nFoo", "page.z(2:3): syntax error, unexpected $end, expecting '\\n'"},
        {"^#00", "page.z(1:4): syntax error, unexpected BAD_HEX_LITERAL, expecting $end"},
        // Five or more expected tokens: the message stops after the token.
        {"^x()", "page.z(1:4): syntax error, unexpected ')'"},
        {"$x(1 + )", "page.z(1:8): syntax error, unexpected ')'"},
        {"$x(=)", "page.z(1:4): syntax error, unexpected $undefined"},
        {"$x(a &&)", "page.z(1:8): syntax error, unexpected ')'"},
        // Text before the first declaration; an error at the start of a line
        // is reported at the end of the line before.
        {"text\n@m[]\n", "page.z(1:5): syntax error, unexpected '@', expecting $end"},
        // ... except in an explicit-result body.
        {"@m[][result]\ntext", "page.z(2:1): syntax error, unexpected "
                                "BAD_NONWHITESPACE_CHARACTER_IN_EXPLICIT_RESULT_MODE, expecting $end"},
        // Refusals of the code builders.
        {"${Cls::x}", "page.z(1:7): :: not allowed here"},
        {"^BASE:m[]", "page.z(1:6): no base class declared"},
        {"$self[x]", "page.z(1:6): $self can not be assigned, assign to its elements instead"},
        {"$self(1)", "page.z(1:6): $self can not be assigned, assign to its elements instead"},
        {"$self{x}", "page.z(1:6): $self can not be assigned, assign to its elements instead"},
        // A declaration action's own message.
        {"@USE\n", "page.z(1:5): @USE is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        Compiled compiled = compile_text(c.source);
        // Syntax errors and builder refusals share the result 1, so only the text tells them
        // apart.
        EXPECT_EQ(compiled.result, 1);
        EXPECT_EQ(compiled.error, c.error);
    }
}

TEST(GrammarErrors, StackOverflowEndsTheAnalysis) {
    // "$x(" with n more "(" before "1" puts n + 6 states on the stack when the
    // first ")" is shifted: 199 states are allowed, the 200th is not.
    auto nested = [](int n) { return "$x(" + std::string(n, '(') + "1" + std::string(n + 1, ')'); };
    // 193 + 6 is 199, the last depth that is accepted; 194 reaches the 200th state.
    Compiled deepest = compile_text(nested(193));
    EXPECT_EQ(deepest.result, 0) << deepest.error;
    Compiled too_deep = compile_text(nested(194));
    // The result 2 keeps an overflow apart from a syntax error, which gives 1.
    EXPECT_EQ(too_deep.result, 2);
    // The position is that of the first ")": three characters for "$x(", 194 parentheses and the
    // "1" come before it, which puts it at column 199.
    EXPECT_EQ(too_deep.error, "page.z(1:199): zorvel stack overflow");
}

// "1abc" starts with a digit, so it is converted as a number and the conversion itself throws. The
// exception leaves parse_source directly and never reaches raise_compile_error, which is why its
// comment has no file name, line or column, and why the test builds the environment and state
// itself instead of calling compile_text.
TEST(GrammarErrors, NumberConversionLeavesWithoutPosition) {
    Standalone_compile_environment environment;
    Compile_environment_scope scope(environment);
    Compile_state state(nullptr, make_class("MAIN", nullptr), "^f(1abc)", 0);
    Exception e = thrown_exception([&] { parse_source(state); });
    EXPECT_STREQ(e.type(), "number.format");
    EXPECT_STREQ(e.comment(), "invalid number (double)");
}

