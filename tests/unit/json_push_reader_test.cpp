// The JSON push reader: event traces of accepted texts, the error kind and
// the offset of the refused byte for refused ones, depth limits, comments,
// escapes and surrogates, and a corpus of damaged documents that must be
// refused without a crash or a hang, alike when fed byte by byte and whole.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/data/json_push_reader.h"

namespace {

// The events as text: "[" "]" "{" "}" "i:5" "f:1.5" "s:text" "k:key" "n" "t" "F".
int record(void* context, int type, const Json_event_value* value) {
    // The context is the trace string that read() put in the configuration. A space goes before
    // each event except the first, so "[1]" gives "[ i:1 ]".
    std::string& trace = *static_cast<std::string*>(context);
    if (!trace.empty())
        trace += ' ';
    switch (type) {
    case JSON_ARRAY_BEGIN: trace += "["; break;
    case JSON_ARRAY_END: trace += "]"; break;
    case JSON_OBJECT_BEGIN: trace += "{"; break;
    case JSON_OBJECT_END: trace += "}"; break;
    case JSON_INTEGER: trace += "i:" + std::to_string(value->integer); break;
    // The text form is there because read() asks for manual float handling. It keeps the number as
    // spelled: 1.e5 stays 1.e5.
    case JSON_FLOAT: trace += "f:" + std::string(value->text, value->length); break;
    case JSON_NULL: trace += "n"; break;
    case JSON_TRUE: trace += "t"; break;
    case JSON_FALSE: trace += "F"; break;
    case JSON_STRING: trace += "s:" + std::string(value->text, value->length); break;
    case JSON_KEY: trace += "k:" + std::string(value->text, value->length); break;
    }
    // A non-zero answer lets the reader go on; zero would stop it, as CallbackStopsTheReader
    // shows.
    return 1;
}

struct Reading {
    std::string trace;
    int error_kind = 0;
    // The offset of the refused byte; -1 when done refused; -2 when accepted.
    long offset = -2;
};

// Fed byte by byte, or whole through feed_text when whole is set.
Reading read(const std::string& text, int depth = 127, bool comments = true, bool whole = false) {
    Reading reading;
    Json_reader_config config;
    Json_reader_config::init_defaults(&config);
    config.callback = record;
    config.context = &reading.trace;
    config.depth = depth;
    config.allow_comments = comments;
    config.handle_floats_manually = 1;
    Json_push_reader* reader = Json_push_reader::create(&config);
    // feed_text returns how many bytes it accepted, so a short count is also the index of the
    // refused byte. For byte-by-byte reading the count is preset to the full size, which skips the
    // branch below.
    size_t accepted = whole ? reader->feed_text(text.data(), text.size()) : text.size();
    if (accepted < text.size()) {
        reading.error_kind = reader->last_error();
        reading.offset = static_cast<long>(accepted);
        Json_push_reader::destroy(reader);
        return reading;
    }
    // The cast keeps bytes from 0x80 up positive. A plain char may be signed, and feed refuses
    // negative values.
    for (size_t index = 0; index < text.size() && !whole; ++index)
        if (!reader->feed(static_cast<unsigned char>(text[index]))) {
            reading.error_kind = reader->last_error();
            reading.offset = static_cast<long>(index);
            Json_push_reader::destroy(reader);
            return reading;
        }
    // Only done can tell that the text stopped too early: in "[" each byte is accepted, but the
    // array is still open. An empty text passes.
    if (!reader->done()) {
        reading.error_kind = reader->last_error();
        reading.offset = -1;
    }
    Json_push_reader::destroy(reader);
    return reading;
}

struct Accepted_case {
    const char* text;
    const char* trace;
};

TEST(JsonPushReader, AcceptedTextsGiveTheirEvents) {
    // The surrogate pair d83d de00 combines to 0x10000 + 0xF400 + 0x200 = U+1F600, which is F0 9F
    // 98 80 in UTF-8. The raw bytes FF FE pass through unchanged, so string contents are not
    // checked for valid UTF-8. The last number is the largest signed 64-bit integer.
    const Accepted_case cases[] = {
        {"", ""},
        {"  /* only a comment */ \n", ""},
        {"[]", "[ ]"},
        {"[ ]", "[ ]"},
        {"{}", "{ }"},
        {"[1,-2,0]", "[ i:1 i:-2 i:0 ]"},
        {"[1 , 2 ]", "[ i:1 i:2 ]"},
        {"[1.5 ]", "[ f:1.5 ]"},
        {"[1.,1.e5,0.5e1,2E-3,-0.0]", "[ f:1. f:1.e5 f:0.5e1 f:2E-3 f:-0.0 ]"},
        {"[true,false,null]", "[ t F n ]"},
        {"[tru/**/]", "[ t ]"},
        {"[fals/* x */,nul/**/]", "[ F n ]"},
        {"{\"a\":1,\"b\":[\"x\"]}", "{ k:a i:1 k:b [ s:x ] }"},
        {"{ \"a\" : { } }", "{ k:a { } }"},
        {"[\"a b\\n\\t\\\"\\/\\\\\\b\\f\\r\"]", "[ s:a b\n\t\"/\\\b\f\r ]"},
        {"[\"\\u0041\\u00e9\\u20ac\"]", "[ s:A\xC3\xA9\xE2\x82\xAC ]"},
        {"[\"\\ud83d\\ude00\"]", "[ s:\xF0\x9F\x98\x80 ]"},
        {"[\"\xff\xfe\"]", "[ s:\xff\xfe ]"},
        {"[1/* c */]", "[ i:1 ]"},
        {"/*a*/[/*b*/1/*c*/,/*d*/2]/*e*/", "[ i:1 i:2 ]"},
        {"[9223372036854775807]", "[ i:9223372036854775807 ]"},
    };
    // Each text goes through both feed and feed_text, and the two must give the same trace.
    for (const Accepted_case& item : cases)
        for (bool whole : {false, true}) {
            Reading reading = read(item.text, 127, true, whole);
            EXPECT_EQ(reading.offset, -2) << item.text << " kind " << reading.error_kind;
            EXPECT_EQ(reading.trace, item.trace) << item.text;
        }
}

struct Refused_case {
    const char* text;
    int kind;
    long offset;  // -1: at done
};

TEST(JsonPushReader, RefusedTextsGiveKindAndOffset) {
    const Refused_case cases[] = {
        {"1", JSON_ERROR_INVALID_CHAR, 0},
        {"\"a\"", JSON_ERROR_INVALID_CHAR, 0},
        {"]", JSON_ERROR_UNBALANCED_COLLECTION, 0},
        {"}", JSON_ERROR_UNBALANCED_COLLECTION, 0},
        {"[x]", JSON_ERROR_UNBALANCED_COLLECTION, 1},
        {"[1,x]", JSON_ERROR_INVALID_CHAR, 3},
        {"[0e1]", JSON_ERROR_INVALID_NUMBER, 2},
        {"[01]", JSON_ERROR_INVALID_NUMBER, 2},
        {"[-]", JSON_ERROR_INVALID_NUMBER, 2},
        {"[-a]", JSON_ERROR_INVALID_NUMBER, 2},
        {"[1e]", JSON_ERROR_INVALID_NUMBER, 3},
        {"[1.x]", JSON_ERROR_INVALID_CHAR, 3},
        {"[\"a\tb\"]", JSON_ERROR_INVALID_CHAR, 3},
        {"[\"a\nb\"]", JSON_ERROR_INVALID_CHAR, 3},
        {"[\"\\q\"]", JSON_ERROR_INVALID_ESCAPE_SEQUENCE, 3},
        {"[\"\\u12g4\"]", JSON_ERROR_INVALID_UNICODE_SEQUENCE, 6},
        {"[\"\\ude00\"]", JSON_ERROR_INVALID_UNICODE_SEQUENCE, 7},
        {"[\"\\ud83d\"]", JSON_ERROR_INVALID_UNICODE_SEQUENCE, 8},
        {"[\"\\ud83dx\"]", JSON_ERROR_INVALID_UNICODE_SEQUENCE, 8},
        {"[\"\\ud83d\\n\"]", JSON_ERROR_INVALID_UNICODE_SEQUENCE, 9},
        {"[\"\\ud83d\\u0041\"]", JSON_ERROR_INVALID_UNICODE_SEQUENCE, 13},
        {"[tru]", JSON_ERROR_INVALID_KEYWORD, 4},
        {"[nulx]", JSON_ERROR_INVALID_KEYWORD, 4},
        {"[1]]", JSON_ERROR_UNBALANCED_COLLECTION, 3},
        {"[1}", JSON_ERROR_UNBALANCED_COLLECTION, 2},
        {"{\"a\":1]", JSON_ERROR_UNBALANCED_COLLECTION, 6},
        {"{\"a\":1", JSON_ERROR_UNBALANCED_COLLECTION, -1},
        {"[", JSON_ERROR_UNBALANCED_COLLECTION, -1},
        {"[\"abc", JSON_ERROR_UNBALANCED_COLLECTION, -1},
        {"/* open", JSON_ERROR_UNBALANCED_COLLECTION, -1},
        {"{1:2}", JSON_ERROR_EXPECTED_KEY, 1},
        {"{\"a\":1,}", JSON_ERROR_EXPECTED_KEY, 7},
        {"{\"a\" 1}", JSON_ERROR_EXPECTED_COLON, 5},
        {"{\"a\"}", JSON_ERROR_EXPECTED_COLON, 4},
        {"[1],", JSON_ERROR_NONE, 3},
        {"[] []", JSON_ERROR_INVALID_CHAR, 3},
        {"[/x", JSON_ERROR_INVALID_CHAR, 2},
        {"[\x01]", JSON_ERROR_UNBALANCED_COLLECTION, 1},
    };
    for (const Refused_case& item : cases)
        for (bool whole : {false, true}) {
            Reading reading = read(item.text, 127, true, whole);
            EXPECT_EQ(reading.error_kind, item.kind) << item.text;
            EXPECT_EQ(reading.offset, item.offset) << item.text;
        }
}

TEST(JsonPushReader, NulByteAndNegativeByteAreRefused) {
    // The explicit length of 6 is needed because a string built from a plain literal would end at
    // the NUL, and the reader would never see that byte.
    Reading nul = read(std::string("[\"a\0\"]", 6));
    EXPECT_EQ(nul.error_kind, JSON_ERROR_INVALID_CHAR);
    EXPECT_EQ(nul.offset, 3);
    // A null configuration is accepted, so a reader can be made without any callback.
    Json_push_reader* reader = Json_push_reader::create(nullptr);
    EXPECT_EQ(reader->feed(-1), 0);
    EXPECT_EQ(reader->last_error(), JSON_ERROR_INVALID_CHAR);
    EXPECT_EQ(reader->feed('['), 0) << "a stopped reader refuses every later byte";
    Json_push_reader::destroy(reader);
}

TEST(JsonPushReader, CommentsOnlyWhenAllowed) {
    Reading refused = read("[1/**/]", 127, false);
    // The slash is refused while the kind stays JSON_ERROR_NONE. The kind alone therefore does not
    // reveal a refusal; the result of feed, and so the offset, does.
    EXPECT_EQ(refused.error_kind, JSON_ERROR_NONE);
    EXPECT_EQ(refused.offset, 2);
    EXPECT_EQ(read("[1/**/]", 127, true).trace, "[ i:1 ]");
}

TEST(JsonPushReader, DepthLimitsOpenContainers) {
    EXPECT_EQ(read("[[1]]", 2).offset, -2);
    // The limit counts containers open at once, so with a limit of 2 the third bracket, at index
    // 2, is refused.
    Reading deeper = read("[[[1]]]", 2);
    EXPECT_EQ(deeper.error_kind, JSON_ERROR_NESTING_DEPTH_REACHED);
    EXPECT_EQ(deeper.offset, 2);
    EXPECT_EQ(read("[[1]]", 0).error_kind, JSON_ERROR_NESTING_DEPTH_REACHED) << "0 is taken as 1";
    EXPECT_EQ(read("[1]", 0).offset, -2);
    // With a limit of N the first N brackets are accepted and the next one, at index N, is
    // refused, hence 500 and 127. A limit of -1 takes all 1000 levels.
    std::string deep(1000, '[');
    deep += std::string(1000, ']');
    EXPECT_EQ(read(deep, -1).offset, -2) << "no limit: the stack grows";
    EXPECT_EQ(read(deep, 500).offset, 500);
    EXPECT_EQ(read(deep, 127).offset, 127);
}

TEST(JsonPushReader, LongTokensOutgrowTheInlineBuffer) {
    std::string long_text(100000, 'x');
    for (bool whole : {false, true}) {
        // The second string starts with an escape, so decoded bytes and a long plain run must end
        // up joined in one token.
        Reading reading = read("[\"" + long_text + "\",\"\\u00e9" + long_text + "\"]", 127, true, whole);
        EXPECT_EQ(reading.trace, "[ s:" + long_text + " s:\xC3\xA9" + long_text + " ]");
    }
}

TEST(JsonPushReader, FloatsAsDoublesWithoutManualHandling) {
    double seen = 0;
    Json_reader_config config;
    Json_reader_config::init_defaults(&config);
    config.context = &seen;
    config.callback = [](void* context, int type, const Json_event_value* value) {
        // The array's begin and end events reach this callback too, so the number is read only for
        // a float.
        if (type == JSON_FLOAT)
            *static_cast<double*>(context) = value->number;
        return 1;
    };
    Json_push_reader* reader = Json_push_reader::create(&config);
    for (char c : std::string("[2.5e1]"))
        reader->feed(static_cast<unsigned char>(c));
    EXPECT_EQ(reader->done(), 1);
    // 25 is exactly representable as a double, so an exact comparison is sound here.
    EXPECT_EQ(seen, 25.0);
    Json_push_reader::destroy(reader);
}

TEST(JsonPushReader, CallbackStopsTheReader) {
    Json_reader_config config;
    Json_reader_config::init_defaults(&config);
    config.callback = [](void*, int, const Json_event_value*) { return 0; };
    Json_push_reader* reader = Json_push_reader::create(&config);
    // The callback's zero refuses the very byte that raised the event, and the kind stays
    // JSON_ERROR_NONE because the text itself was not at fault.
    EXPECT_EQ(reader->feed('['), 0);
    EXPECT_EQ(reader->last_error(), JSON_ERROR_NONE);
    Json_push_reader::destroy(reader);
}

TEST(JsonPushReader, IsWhiteSpace) {
    // An empty text counts as white space, but a null pointer does not.
    EXPECT_EQ(Json_push_reader::is_white_space(""), 1);
    EXPECT_EQ(Json_push_reader::is_white_space(" \t\r\n"), 1);
    EXPECT_EQ(Json_push_reader::is_white_space(" x"), 0);
    EXPECT_EQ(Json_push_reader::is_white_space(nullptr), 0);
}

// Damaged documents: each is cut at every length and has every byte
// replaced by a few troublesome ones; the reader must answer each feed.
TEST(JsonPushReader, DamagedDocumentsNeverCrash) {
    // The set covers escapes and surrogates, comments with unusual numbers, 300 levels of nesting,
    // and numbers too large or too small for their types.
    const std::vector<std::string> documents = {
        "{\"a\":[1,2.5e-3,true,null,{\"b\":\"\\ud83d\\ude00\\n\"}],\"c\":-0}",
        "[/* c */\"x\\u0041\",[[[]]],{},1.,-12e+4]",
        std::string(300, '[') + std::string(300, ']'),
        "[99999999999999999999999999999999999999,1e99999,-1e-99999]",
    };
    const char replacements[] = {'\0', '"', '\\', '[', '}', '/', '*', '\x80', 'u', ','};
    for (const std::string& document : documents) {
        // Cuts run from the empty text to the whole document, without a depth limit so that the
        // deep one is read to its end. The results are ignored: the reader only has to return.
        for (size_t cut = 0; cut <= document.size(); ++cut)
            read(document.substr(0, cut), -1);
        for (size_t at = 0; at < document.size(); ++at)
            for (char replacement : replacements) {
                std::string damaged = document;
                damaged[at] = replacement;
                // Here the default limit of 127 applies, so the deep document also exercises the
                // depth refusal. Whatever the damage does, both ways of feeding must agree on the
                // events and on the refused byte; the error kind is not compared.
                Reading by_byte = read(damaged);
                Reading whole = read(damaged, 127, true, true);
                EXPECT_EQ(by_byte.trace, whole.trace) << damaged;
                EXPECT_EQ(by_byte.offset, whole.offset) << damaged;
            }
    }
}

}  // namespace
