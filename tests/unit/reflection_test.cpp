// The reflection class: the orders of the class and method listings, which
// follow the tables' buckets, and every refusal with its message and source,
// run from script sources compiled into a request.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/exception.h"
#include "core/vhash.h"
#include "engine/methoded.h"
#include "engine/reflection.h"
#include "engine/request.h"
#include "engine/vclass.h"
#include "code_builder.h"
#include "thrown_exception.h"

namespace {

void do_nothing(Request&, Call_params&) {}

// A request with MAIN and the reflection class that runs script sources.
struct Script_request {
    Request& request = *new Request();
    VClassMAIN& main_class = *new VClassMAIN();

    Script_request() {
        request.set_main_class(main_class);
        request.set_language(L_AS_IS);
        request.put_class(*new MReflection());
    }

    // Compiles source into MAIN and gives what its main wrote.
    std::string run(const std::string& source) {
        request.compile_and_init(main_class, source.c_str(), nullptr, request.register_file(text("test.z")), 0);
        Method* main = main_class.get_method(text("main"));
        return request.invoke_method(main_class, *main, nullptr, true)->flatten();
    }

    // The keys of the hash that main left in $MAIN:listed, in its order.
    std::vector<std::string> listed_keys() {
        Value* listed = main_class.read_element(text("listed"));
        std::vector<std::string> keys;
        if (!listed || !listed->to_hash()) {
            ADD_FAILURE() << "no hash was listed";
            return keys;
        }
        listed->to_hash()->for_each([&](CORD key, Value*) { keys.push_back(CORD_to_const_char_star(key, 0)); });
        return keys;
    }
};

int bucket_of(const char* name, int buckets) { return (int)(text(name).chars().hash() % (uint32_t)buckets); }

// Names from candidates, the first two sharing the bucket of a 5-bucket
// table and the third in a lower bucket than theirs.
std::vector<std::string> two_in_a_bucket_and_one_before() {
    const char* candidates[] = {"alpha", "beta", "gamma", "delta", "omega", "kappa", "sigma", "theta", "zeta", "iota"};
    for (const char* first : candidates)
        for (const char* second : candidates)
            for (const char* third : candidates)
                if (first != second && bucket_of(first, 5) == bucket_of(second, 5) &&
                    bucket_of(third, 5) < bucket_of(first, 5))
                    return {first, second, third};
    ADD_FAILURE() << "no names fit";
    return {};
}

}  // namespace

TEST(Reflection, MethodsListBucketsInOrderAndEachChainFromItsFirstMethod) {
    std::vector<std::string> names = two_in_a_bucket_and_one_before();
    ASSERT_EQ(names.size(), 3u);
    std::string source = "@main[]\n$MAIN:listed[^reflection:methods[Lister]]\n@CLASS\nLister\n";
    for (const std::string& name : names)
        source += "@" + name + "[]\n";
    Script_request script;
    script.run(source);
    // The third name's bucket comes first; the two sharing a bucket keep
    // the order they were declared in, though the table links the later
    // one at the head of the chain.
    EXPECT_EQ(script.listed_keys(), (std::vector<std::string>{names[2], names[0], names[1]}));
}

TEST(Reflection, ClassesListBucketsInOrderAndEachChainFromItsHead) {
    std::vector<std::string> names = two_in_a_bucket_and_one_before();
    ASSERT_EQ(names.size(), 3u);
    // The fixture's table holds MAIN and reflection; the test classes
    // must not make it grow past 5 buckets, or the buckets change.
    Script_request script;
    for (const std::string& name : names)
        script.request.put_class(*new VClass(&text(name.c_str())));
    script.run("@main[]\n$MAIN:listed[^reflection:classes[]]\n");
    ASSERT_EQ(script.request.class_table().allocated(), 5);
    std::vector<std::string> keys = script.listed_keys();
    ASSERT_EQ(keys.size(), 5u);
    // Within the shared bucket the class put last comes first.
    auto at = [&](const std::string& name) { return std::find(keys.begin(), keys.end(), name) - keys.begin(); };
    EXPECT_LT(at(names[1]), at(names[0]));
    EXPECT_LT(at(names[2]), at(names[1]));
}

struct Refusal {
    const char* body;
    const char* comment;
    const char* source;
};

TEST(Reflection, RefusalsCarryTheirMessagesAndSources) {
    // A native class without instances, with one method of any call type.
    Methoded& plain = *new Methoded("plain");
    plain.register_native("make", Method::CT_ANY, do_nothing, 0, 0);
    const char* classes =
        "@CLASS\nPoint\n@create[a;b]\n@static:maker[]\n"
        "@CLASS\nHolder\n@create[]\n$field[1]\n";
    const Refusal refusals[] = {
        {"^reflection:methods{Point}", "class_name must be string (parameter #1)", nullptr},
        {"^reflection:methods[$h]", "is 'hash', it has no string representation", nullptr},
        {"^reflection:methods[NoSuch]", "class is undefined", "NoSuch"},
        {"^reflection:method_info[NoSuch;create]", "class is undefined", "NoSuch"},
        {"^reflection:method_info[Point]{create}", "method_name must be string (parameter #2)", nullptr},
        {"^reflection:method_info[Point;$h]", "is 'hash', it has no string representation", nullptr},
        {"^reflection:method_info[Point;nosuch]", "method not found in class Point", "nosuch"},
        {"^reflection:create{Point}[create]", "class_name must be string (parameter #1)", nullptr},
        {"^reflection:create[NoSuch;create]", "class is undefined", "NoSuch"},
        {"^reflection:create[Point]{create}", "constructor_name must be string (parameter #2)", nullptr},
        {"^reflection:create[Point;nosuch]", "constructor must be declared in class 'Point'", "nosuch"},
        {"^reflection:create[Point;create;1;2;3]",
         "method of class 'Point' (Point) accepts maximum 2 parameter(s) (3 passed)", "create"},
        {"^reflection:create[Point;maker]", "method is static and can not be used as constructor", nullptr},
        {"^reflection:create[reflection;classes]",
         "native method of class 'reflection' (stateless_class) is not allowed to be called dynamically", "classes"},
        {"^reflection:create[MAIN;if;1]",
         "native method of class 'MAIN' (MAIN) accepts minimum 2 parameter(s) (1 passed)", "if"},
        {"^reflection:create[plain;make;1]",
         "method of class 'plain' (stateless_class) accepts maximum 0 parameter(s) (1 passed)", "make"},
        {"^reflection:create[plain;make]",
         "is not a constructor, system class 'plain' can be constructed only implicitly", nullptr},
        {"^reflection:copy{x}[$h]", "source must not be code (parameter #1)", nullptr},
        {"^reflection:copy[abc;$h]", "source must have hash representation", nullptr},
        {"^reflection:copy[$h]{x}", "destination must not be code (parameter #2)", nullptr},
        {"^reflection:classes[x]",
         "native method of reflection (stateless_class) accepts maximum 0 parameter(s) (1 present)", nullptr},
        {"^reflection:base_name[]",
         "native method of reflection (stateless_class) accepts minimum 1 parameter(s) (0 present)", nullptr},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.body);
        std::string source = std::string("@main[]\n$holder[^Holder::create[]]$h[^reflection:fields[$holder]]") +
                             refusal.body + "\n" + classes;
        Exception e = thrown_exception([&] {
            Script_request script;
            script.request.put_class(plain);
            script.run(source);
        });
        EXPECT_STREQ(e.type(), "zorvel.runtime");
        EXPECT_STREQ(e.comment(), refusal.comment);
        const String* source_of = Exception_source_peek::raw_source(e);
        if (refusal.source) {
            ASSERT_NE(source_of, nullptr);
            EXPECT_STREQ(source_of->flatten(), refusal.source);
        } else {
            EXPECT_TRUE(!source_of || source_of->is_empty()) << source_of->flatten();
        }
    }
}

TEST(Reflection, CopyStopsAtTheFirstFailingStorePairsBeforeItStay) {
    // The destination's setter of b refuses; a, stored before it, stays.
    std::string source =
        "@main[]\n$src[^Source::create[]]\n$dst[^Target::create[]]\n$MAIN:dst[$dst]\n"
        "^reflection:copy[$src;$dst]\n"
        "@CLASS\nSource\n@create[]\n$a[1]\n$b[2]\n$c[3]\n"
        "@CLASS\nTarget\n@create[]\n@SET_b[]\n";
    Script_request script;
    Exception e = thrown_exception([&] { script.run(source); });
    EXPECT_STREQ(e.comment(), "setter method must have ONE parameter (has 0 parameters)");
    HashStringValue* fields = script.main_class.read_element(text("dst"))->fields_hash();
    ASSERT_NE(fields, nullptr);
    EXPECT_NE(fields->get(text("a").chars()), nullptr);
    EXPECT_EQ(fields->get(text("c").chars()), nullptr);
}

namespace {

// A destination that notes the language of every key stored into it.
struct Key_recorder : Value {
    std::string keys;
    const char* type_name() const override { return "recorder"; }
    VStateless_class* class_of() const override { return nullptr; }
    Element_store write_element(const String& name, Value*, bool) override {
        keys += std::string(name.flatten()) + ":" + (char)name.langs().letter() + " ";
        return Element_store::stored();
    }
};

}  // namespace

TEST(Reflection, CopyWritesEachKeyAsTaintedTextInTheSourceOrder) {
    Script_request script;
    Key_recorder& recorder = *new Key_recorder();
    script.main_class.write_element(text("recorder"), &recorder, false);
    script.run(
        "@main[]\n$source[^Source::create[]]\n^reflection:copy[$source;$MAIN:recorder]\n"
        "@CLASS\nSource\n@create[]\n$zeta[1]\n$alpha[2]\n");
    EXPECT_EQ(recorder.keys, "zeta:T alpha:T ");
}
