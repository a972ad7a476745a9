// Write contexts: text and the kept value, the overwrite error, outcomes,
// the flags, wrappers and code frames, the object pool wrapper's lone
// string, and junctions handed outward as contexts end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cord/cord.h"
#include "core/exception.h"
#include "core/vhash.h"
#include "core/vstring.h"
#include "engine/code_frame.h"
#include "engine/junction.h"
#include "engine/stateless_class.h"
#include "engine/wcontext.h"
#include "engine/wwrapper.h"
#include "thrown_exception.h"

namespace {

// A null cord is the empty string in the cord library, so it gives "" here.
std::string cord_text(CORD rope) { return rope ? std::string(CORD_to_const_char_star(rope, CORD_len(rope))) : ""; }

// Unlike an empty string, a null pointer shows as "<null>"; the pool cases below rely on the
// difference.
std::string text_of(const String* string) { return string ? std::string(string->flatten()) : "<null>"; }

VString& string_value(const char* text, Language language = L_CLEAN) {
    return *new VString(*new String(text, language));
}

// A value without text whose class has a name, as an object is.
class Textless_object : public Value {
public:
    explicit Textless_object(VStateless_class* own_class) : class_(own_class) {}
    // The overwrite error puts this name in its comment and the name of the class in its source.
    // "thing" and "Thing" differ in case, so a test can tell them apart.
    const char* type_name() const override { return "thing"; }
    VStateless_class* class_of() const override { return class_; }

private:
    VStateless_class* class_;
};

std::string keys_of(Value& value) {
    std::string keys;
    value.to_hash()->for_each([&](CORD key, Value*) { keys += cord_text(key) + ";"; });
    return keys;
}

TEST(WContextWrite, TextGoesInWithTheGivenLanguage) {
    WContext context(nullptr);
    // An explicit language replaces the string's own: the tainted ab is stored as HH. With
    // keep_appended the cd after it stays tainted, TT.
    context.write_any(string_value("ab", L_TAINTED), L_HTML);
    context.write_any(string_value("cd", L_TAINTED), keep_appended);

    const String& text = *context.text();
    EXPECT_EQ(text_of(&text), "abcd");
    ASSERT_TRUE(text.langs().is_rope());
    EXPECT_EQ(cord_text(text.langs().rope()), "HHTT");
    // Both strings went into the text, so neither is kept as a value.
    EXPECT_EQ(context.value(), nullptr);
}

TEST(WContextWrite, OutcomeIsTheKeptValueElseTheTextElseEmpty) {
    WContext nothing(nullptr);
    // The outcome has an empty string even when nothing was written, while text() stays null, so
    // callers of text() must check.
    ASSERT_NE(nothing.outcome().text, nullptr);
    EXPECT_TRUE(nothing.outcome().text->is_empty());
    EXPECT_EQ(nothing.outcome().value, nullptr);
    EXPECT_EQ(nothing.text(), nullptr);
    EXPECT_TRUE(nothing.to_string()->is_empty());

    WContext text_only(nullptr);
    text_only.append_string(*new String("x", L_CLEAN), L_CLEAN);
    EXPECT_EQ(text_of(text_only.outcome().text), "x");
    EXPECT_EQ(text_only.outcome().value, nullptr);

    // A kept value hides the text written beside it.
    WContext mixed(nullptr);
    VHash& hash = *new VHash();
    mixed.write_any(string_value("before"), L_CLEAN);
    mixed.write_any(hash, L_CLEAN);
    // The outcome carries one or the other: with a hash kept its text is null, though to_string
    // still gives "before".
    EXPECT_EQ(mixed.outcome().value, &hash);
    EXPECT_EQ(mixed.outcome().text, nullptr);
    EXPECT_EQ(text_of(mixed.to_string()), "before");
    // as_value returns the kept value itself; without one, the text is offered as a value.
    EXPECT_EQ(&mixed.outcome().as_value(), &hash);
    EXPECT_EQ(text_of(text_only.outcome().as_value().to_string()), "x");
}

TEST(WContextWrite, SecondValueWithoutTextIsRefused) {
    WContext context(nullptr);
    VHash& first = *new VHash();
    // A hash has no text to append, so the second one would have to replace the first, and that is
    // refused. The first stays in place after the error.
    context.keep_value(first);
    Exception e = thrown_exception([&] { context.write_any(*new VHash(), L_CLEAN); });
    EXPECT_STREQ(e.type(), "zorvel.runtime");
    EXPECT_STREQ(e.comment(), "hash may not be overwritten with hash, store it to variable instead");
    EXPECT_EQ(context.value(), &first);
}

TEST(WContextWrite, OverwriteErrorNamesTheKeptValuesClass) {
    VStateless_class& thing_class = *new VStateless_class(new String("Thing", L_CLEAN), nullptr);
    WContext context(nullptr);
    context.keep_value(*new Textless_object(&thing_class));
    // The context reports the class of the value it keeps; without a value it reports null.
    EXPECT_EQ(context.class_of(), &thing_class);

    Exception e = thrown_exception([&] { context.keep_value(*new VHash()); });
    EXPECT_STREQ(e.comment(), "thing may not be overwritten with hash, store it to variable instead");
    ASSERT_NE(e.source(), nullptr);
    EXPECT_EQ(text_of(e.source()), "Thing");
}

TEST(WContextWrite, ClassAndTypeName) {
    WContext context(nullptr);
    EXPECT_STREQ(context.type_name(), "wcontext");
    EXPECT_EQ(context.class_of(), nullptr);
    Exception e = thrown_exception([&] { context.read_element(*new String("x", L_CLEAN)); });
    EXPECT_STREQ(e.comment(), "is 'wcontext', it has no elements");
}

TEST(WContextFlags, InExpressionTogglesClassReferencedStays) {
    WContext context(nullptr);
    EXPECT_FALSE(context.in_expression());
    EXPECT_FALSE(context.class_referenced());
    context.set_in_expression(true);
    context.mark_class_referenced();
    EXPECT_TRUE(context.in_expression());
    context.set_in_expression(false);
    // Clearing in_expression must not touch the other flag, which was set in between.
    EXPECT_FALSE(context.in_expression());
    EXPECT_TRUE(context.class_referenced());
}

TEST(WContextWrapper, ElementWritesBuildAHashInOrder) {
    WContext outer(nullptr);
    WWrapper wrapper(&outer);
    EXPECT_STREQ(wrapper.type_name(), "wwrapper");
    // The first element write creates the hash the wrapper keeps, and the second adds to it.
    wrapper.write_element(*new String("a", L_CLEAN), &string_value("1"), false);
    wrapper.write_element(*new String("b", L_CLEAN), &string_value("2"), false);

    Value* result = wrapper.outcome().value;
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(result->type_name(), "hash");
    EXPECT_EQ(keys_of(*result), "a;b;");
    EXPECT_EQ(text_of(wrapper.read_element(*new String("b", L_CLEAN))->to_string()), "2");
    // The outer context gets nothing from these writes; the result is taken from the wrapper's own
    // outcome.
    EXPECT_EQ(outer.value(), nullptr);
}

TEST(WContextWrapper, ReadingWithoutValueFailsWithoutType) {
    WContext outer(nullptr);
    WWrapper wrapper(&outer);
    wrapper.append_string(*new String("text", L_CLEAN), L_CLEAN);
    // Text alone does not count as a value to read from. This exception has no type, so code that
    // handles it must expect null there.
    Exception e = thrown_exception([&] { wrapper.read_element(*new String("a", L_CLEAN)); });
    EXPECT_EQ(e.type(), nullptr);
    EXPECT_STREQ(e.comment(), "accessing wrapper without value");
}

TEST(WContextCodeFrame, ElementAccessReachesTheParent) {
    WContext outer(nullptr);
    WWrapper bracket(&outer);
    VCodeFrame frame(bracket);
    EXPECT_STREQ(frame.type_name(), "code_frame");
    // The frame hands the write to the wrapper it was built on, which creates the hash; its own
    // value stays null, and reading goes the same way.
    frame.write_element(*new String("name", L_CLEAN), &string_value("v"), false);

    EXPECT_EQ(frame.value(), nullptr);
    ASSERT_NE(bracket.value(), nullptr);
    EXPECT_EQ(keys_of(*bracket.value()), "name;");
    EXPECT_EQ(text_of(frame.read_element(*new String("name", L_CLEAN))->to_string()), "v");
}

// One step of writing into an object pool wrapper.
enum Pool_write { LONE_STRING, CLEAN_STRING, TEXT, HASH_VALUE, ELEMENT };

void apply(WObjectPoolWrapper& wrapper, Pool_write write, const char* text) {
    // The two string cases differ in the language argument: keep_appended lets a first string stay
    // a value, while L_CLEAN makes it text at once. HASH_VALUE ignores the text.
    switch (write) {
    case LONE_STRING:
        wrapper.write_any(string_value(text, L_TAINTED), keep_appended);
        return;
    case CLEAN_STRING:
        wrapper.write_any(string_value(text), L_CLEAN);
        return;
    case TEXT:
        wrapper.append_string(*new String(text, L_CLEAN), L_CLEAN);
        return;
    case HASH_VALUE:
        wrapper.write_any(*new VHash(), keep_appended);
        return;
    case ELEMENT:
        wrapper.write_element(*new String(text, L_CLEAN), &string_value("e"), false);
        return;
    }
}

struct Pool_case {
    const char* name;
    std::vector<Pool_write> writes;
    const char* outcome_type;  // "string" for the first value itself, "hash", or null for text
    const char* text;          // the text written, "<null>" when none
};

TEST(WContextObjectPool, LoneStringStaysTheValueAnythingElseMakesText) {
    // A string kept alone is moved to the text, ahead of what follows, once text, a second string
    // or a hash comes: s0 then t1 gives s0t1. An element write after it gives a hash and leaves
    // the text null.
    const Pool_case cases[] = {
        {"lone string", {LONE_STRING}, "string", "<null>"},
        {"string in a language", {CLEAN_STRING}, nullptr, "s0"},
        {"string then text", {LONE_STRING, TEXT}, nullptr, "s0t1"},
        {"text then string", {TEXT, LONE_STRING}, nullptr, "t0s1"},
        {"two strings", {LONE_STRING, LONE_STRING}, nullptr, "s0s1"},
        {"string then hash", {LONE_STRING, HASH_VALUE}, "hash", "s0"},
        {"string then element", {LONE_STRING, ELEMENT}, "hash", "<null>"},
        {"element then string", {ELEMENT, LONE_STRING}, "hash", "s1"},
    };
    for (const Pool_case& c : cases) {
        SCOPED_TRACE(c.name);
        WContext outer(nullptr);
        WObjectPoolWrapper wrapper(&outer);
        Value* first_value = nullptr;
        for (size_t i = 0; i < c.writes.size(); i++) {
            // The step number is part of each text, so the result shows the order: text then
            // string gives t0s1.
            std::string text = (c.writes[i] == TEXT ? "t" : "s") + std::to_string(i);
            // Strings keep the text they are given, so it is copied to the heap.
            apply(wrapper, c.writes[i], safe_strdup(text.c_str()));
            // Taken right after the first write, before a later step can turn the string into
            // text.
            if (i == 0)
                first_value = wrapper.value();
        }
        Outcome outcome = wrapper.outcome();
        if (!c.outcome_type) {
            EXPECT_EQ(outcome.value, nullptr);
            EXPECT_EQ(text_of(outcome.text), c.text);
            continue;
        }
        ASSERT_NE(outcome.value, nullptr);
        EXPECT_STREQ(outcome.value->type_name(), c.outcome_type);
        // With a single write the outcome must be the very object the wrapper kept, not a new
        // string made from its text.
        if (c.writes.size() == 1) {
            EXPECT_EQ(outcome.value, first_value);
        }
        // Read from the wrapper, because an outcome with a value does not carry the text.
        EXPECT_EQ(text_of(wrapper.text()), c.text);
    }
}

TEST(WContextObjectPool, KeptStringKeepsItsLanguagesWhenTurnedToText) {
    WContext outer(nullptr);
    WObjectPoolWrapper wrapper(&outer);
    wrapper.write_any(string_value("ab", L_TAINTED), keep_appended);
    wrapper.append_string(*new String("c", L_CLEAN), L_CLEAN);
    ASSERT_TRUE(wrapper.text()->langs().is_rope());
    // Turning the kept string into text leaves ab tainted, and the clean c follows as 0.
    EXPECT_EQ(cord_text(wrapper.text()->langs().rope()), "TT0");
}

}  // namespace
