// The UTF-8 helpers: lengths, the two decoders, encoding, counting and
// positions, the iterator, the case tables and in-place case change.
#include "core/utf8.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/unit/thrown_exception.h"

namespace {

// Pins down how the UTF-8 helpers treat both good and damaged text, with inputs spelled as hex
// escapes so that each byte is explicit. The unchecked decoder, the counters and the iterator let
// stray bytes through as characters, while the checked decoder sorts its input into valid, invalid
// and incomplete. Case change builds on sorted tables of code point pairs and works in place, so
// the tables are tested for keeping the encoded length. Its tests run through helpers that turn an
// exception into text, which lets success and failure be compared as strings.
const unsigned char* bytes(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

std::string encoded(uint32_t code_point) {
    // Eight bytes hold the longest form, which is six. Each use also checks that
    // utf8_encoded_length predicts the bytes really written, including the single '?' for values
    // that cannot be encoded.
    char buffer[8];
    char* end = utf8_encode(buffer, code_point);
    EXPECT_EQ(static_cast<size_t>(end - buffer), utf8_encoded_length(code_point));
    return std::string(buffer, end);
}

// The text after change_case_UTF8, or the error it raised prefixed "error: ".
std::string changed_case(std::string text, const Case_pair* pairs, size_t count) {
    // The text is a by-value copy, so the in-place change never touches the caller's string. Its
    // size is passed along, so a NUL inside does not shorten the work. After an error the copy is
    // dropped and only the message is returned.
    try {
        change_case_UTF8(&text[0], text.size(), pairs, count);
    } catch (const Exception& e) {
        return std::string("error: ") + e.comment();
    }
    return text;
}

std::string upper(const std::string& text) {
    return changed_case(text, utf8_upper_case_pairs, utf8_upper_case_pair_count);
}
std::string lower(const std::string& text) {
    return changed_case(text, utf8_lower_case_pairs, utf8_lower_case_pair_count);
}

}  // namespace

// The values come in pairs, the lowest and highest first byte of each range. A continuation byte,
// 0x80 to 0xBF, has length 1, so a walk over damaged text still moves forward.
TEST(Utf8Decode, FirstByteGivesTheLength) {
    const struct {
        unsigned char first;
        size_t length;
    } cases[] = {{0x00, 1}, {0x7F, 1}, {0x80, 1}, {0xBF, 1}, {0xC0, 2}, {0xDF, 2}, {0xE0, 3}, {0xEF, 3},
                 {0xF0, 4}, {0xF7, 4}, {0xF8, 5}, {0xFB, 5}, {0xFC, 6}, {0xFF, 6}};
    for (const auto& c : cases)
        EXPECT_EQ(utf8_char_length(c.first), c.length) << std::hex << int(c.first);
}

TEST(Utf8Decode, ReferenceDecoderChecksNothing) {
    // The payload bits are joined: 0xD0 gives 0x10, shifted left by six is 0x400, and 0x81 adds 1.
    EXPECT_EQ(utf8_decode_unchecked(bytes("\xD0\x81"), 2), 0x401u);
    EXPECT_EQ(utf8_decode_unchecked(bytes("\xF0\x9F\x98\x80"), 4), 0x1F600u);
    EXPECT_EQ(utf8_decode_unchecked(bytes("\x85"), 1), 0x85u);        // stray continuation byte
    EXPECT_EQ(utf8_decode_unchecked(bytes("\xC0\xBC"), 2), 0x3Cu);    // overlong '<'
    EXPECT_EQ(utf8_decode_unchecked(bytes("\xFD\xBF\xBF\xBF\xBF\xBF"), 6), 0x7FFFFFFFu);
}

// For invalid input the length covers only the broken start, so decoding can resume at the byte
// that broke it: 0xE2 0x82 '<' reports 2 and leaves the '<'. Incomplete means that the bytes so
// far could still begin a good character.
TEST(Utf8Decode, CheckedDecoderAcceptsOnlyWellFormedCharacters) {
    const struct {
        const char* text;
        Utf8_sequence outcome;
        size_t length;
        uint32_t code_point;
    } cases[] = {
        {"A", Utf8_sequence::valid, 1, 0x41},
        {"\xD0\x81", Utf8_sequence::valid, 2, 0x401},
        {"\xEF\xBF\xBF", Utf8_sequence::valid, 3, 0xFFFF},
        {"\xF4\x8F\xBF\xBF", Utf8_sequence::valid, 4, 0x10FFFF},
        {"\x85", Utf8_sequence::invalid, 1, 0},              // stray continuation
        {"\xC0\xBC", Utf8_sequence::invalid, 1, 0},          // overlong '<'
        {"\xC1\xBF", Utf8_sequence::invalid, 1, 0},
        {"\xE0\x80\xBC", Utf8_sequence::invalid, 1, 0},      // overlong in three bytes
        {"\xF0\x80\x80\xBC", Utf8_sequence::invalid, 1, 0},  // overlong in four bytes
        {"\xED\xA0\x80", Utf8_sequence::invalid, 1, 0},      // surrogate
        {"\xF4\x90\x80\x80", Utf8_sequence::invalid, 1, 0},  // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", Utf8_sequence::invalid, 1, 0},
        {"\xD0<", Utf8_sequence::invalid, 1, 0},             // the '<' is left for the next step
        {"\xE2\x82<", Utf8_sequence::invalid, 2, 0},
        {"\xE2\x82", Utf8_sequence::incomplete, 2, 0},       // the text ends inside
        {"\xF0", Utf8_sequence::incomplete, 1, 0},
    };
    for (const auto& c : cases) {
        // No case expects 99, so a decoder that leaves the length unset is caught.
        size_t length = 99;
        uint32_t code_point = 0;
        const unsigned char* text = bytes(c.text);
        EXPECT_EQ(utf8_decode_checked(text, text + strlen(c.text), &length, &code_point), c.outcome) << c.text;
        EXPECT_EQ(length, c.length) << c.text;
        // The zeros in the other rows are fillers; the code point is compared for valid characters
        // alone.
        if (c.outcome == Utf8_sequence::valid) {
            EXPECT_EQ(code_point, c.code_point) << c.text;
        }
    }
}

// The encoder goes beyond Unicode's U+10FFFF: 0x200000 takes five bytes and 0x7FFFFFFF takes six.
// Zero yields '?' and not a NUL byte.
TEST(Utf8Encode, WritesOneToSixBytesAndQuestionMarkForZeroAndTooLarge) {
    EXPECT_EQ(encoded(0x41), "A");
    EXPECT_EQ(encoded(0x7FF), "\xDF\xBF");
    EXPECT_EQ(encoded(0x401), "\xD0\x81");
    EXPECT_EQ(encoded(0xFFFF), "\xEF\xBF\xBF");
    EXPECT_EQ(encoded(0x1F600), "\xF0\x9F\x98\x80");
    EXPECT_EQ(encoded(0x200000), "\xF8\x88\x80\x80\x80");
    EXPECT_EQ(encoded(0x7FFFFFFF), "\xFD\xBF\xBF\xBF\xBF\xBF");
    EXPECT_EQ(encoded(0), "?");
    EXPECT_EQ(encoded(0x80000000u), "?");
}

TEST(Utf8Count, CountsCharactersUpToTheEndOrANul) {
    // The characters start at offsets 0, 1 and 3 and take one, two and three bytes.
    const char* text = "a\xD0\x81\xE2\x82\xAC";  // a, Ё, €
    EXPECT_EQ(utf8_count_chars(text, text + 6), 3u);
    EXPECT_EQ(utf8_count_chars(text, text + 5), 3u);  // the cut-off last character still counts
    const char with_nul[] = "ab\0cd";
    EXPECT_EQ(utf8_count_chars(with_nul, with_nul + 5), 2u);
    EXPECT_EQ(utf8_count_chars(text, text), 0u);
}

TEST(Utf8Count, PrefixBytesStopsAtEndOrNulAndNeverPassesTheEnd) {
    const char* text = "a\xD0\x81\xE2\x82\xAC";
    EXPECT_EQ(utf8_prefix_bytes(text, text + 6, 0), 0u);
    EXPECT_EQ(utf8_prefix_bytes(text, text + 6, 2), 3u);
    EXPECT_EQ(utf8_prefix_bytes(text, text + 6, 10), 6u);
    // The third character would end at offset 6, but the result is held to the end at 5.
    EXPECT_EQ(utf8_prefix_bytes(text, text + 5, 3), 5u);
    const char with_nul[] = "ab\0cd";
    EXPECT_EQ(utf8_prefix_bytes(with_nul, with_nul + 5, 4), 2u);
}

TEST(Utf8Count, ByteToCharPosFindsTheCharacterHoldingTheOffset) {
    const char* text = "a\xD0\x81\xE2\x82\xAC";
    EXPECT_EQ(utf8_byte_to_char_pos(text, text + 6, 0), 0u);
    // Offsets 1 and 2 are the two bytes of the same character, so both give position 1.
    EXPECT_EQ(utf8_byte_to_char_pos(text, text + 6, 1), 1u);
    EXPECT_EQ(utf8_byte_to_char_pos(text, text + 6, 2), 1u);
    EXPECT_EQ(utf8_byte_to_char_pos(text, text + 6, 5), 2u);
}

// An offset equal to the length names no character and fails. Offset 3 in the second text lies
// before the end pointer, but the walk stops at the NUL at offset 2 and never reaches it.
TEST(Utf8Count, ByteToCharPosFailsAtTheEndOrPastANul) {
    const char* text = "a\xD0\x81";
    const char with_nul[] = "ab\0cd";
    Exception at_end = thrown_exception([&] { utf8_byte_to_char_pos(text, text + 3, 3); });
    EXPECT_STREQ(at_end.comment(), "Error convertion byte pos to char pos");
    EXPECT_EQ(at_end.type(), nullptr);
    Exception past_nul = thrown_exception([&] { utf8_byte_to_char_pos(with_nul, with_nul + 5, 3); });
    EXPECT_STREQ(past_nul.comment(), "Error convertion byte pos to char pos");
}

TEST(Utf8Iterator, ReadsCharactersAndStopsAtEndNulOrCutOffCharacter) {
    const char* text = "a\xD0\x81\x85";
    UTF8_char_iterator characters(text, text + 4);
    ASSERT_TRUE(characters.next());
    EXPECT_EQ(characters.code_point, 0x61u);
    ASSERT_TRUE(characters.next());
    EXPECT_EQ(characters.char_length, 2u);
    EXPECT_EQ(characters.first_byte, 0xD0);
    EXPECT_EQ(characters.code_point, 0x401u);
    ASSERT_TRUE(characters.next());
    EXPECT_EQ(characters.code_point, 0x85u);  // a stray byte is a character of its own
    EXPECT_FALSE(characters.next());

    const char with_nul[] = "a\0b";
    UTF8_char_iterator up_to_nul(with_nul, with_nul + 3);
    EXPECT_TRUE(up_to_nul.next());
    EXPECT_FALSE(up_to_nul.next());

    // 0xE2 asks for three bytes and only two remain. The iterator stops in front of them, with
    // position at the unfinished character, whereas utf8_count_chars counts such a character.
    const char* cut = "a\xE2\x82";
    UTF8_char_iterator up_to_cut(cut, cut + 3);
    EXPECT_TRUE(up_to_cut.next());
    EXPECT_FALSE(up_to_cut.next());
    EXPECT_EQ(up_to_cut.position, cut + 1);
}

TEST(Utf8CaseTables, AreSortedOneToOneAndKeepTheUtf8Length) {
    const struct {
        const Case_pair* pairs;
        size_t count;
        bool lower;
    } tables[] = {{utf8_upper_case_pairs, utf8_upper_case_pair_count, false},
                  {utf8_lower_case_pairs, utf8_lower_case_pair_count, true}};
    for (const auto& table : tables) {
        for (size_t i = 0; i < table.count; i++) {
            const Case_pair& pair = table.pairs[i];
            // Strictly rising keys also rule out two rows for one code point. The first row has
            // nothing before it to compare with.
            if (i) {
                EXPECT_LT(table.pairs[i - 1].from, pair.from);
            }
            EXPECT_LE(pair.to, 0xFFFFu);
            EXPECT_NE(pair.from, pair.to);
            // In-place change needs equal lengths. Just two lower-case rows break this, U+1FBE to
            // U+03B9 and U+2126 to U+03C9, each going from three bytes to two. The comparison
            // works both ways, so these two must differ in length.
            bool length_changes = utf8_encoded_length(pair.from) != utf8_encoded_length(pair.to);
            bool allowed = table.lower && (pair.from == 0x1FBE || pair.from == 0x2126);
            EXPECT_EQ(length_changes, allowed) << std::hex << pair.from;
        }
    }
}

// A code point without a row comes back unchanged, as 0xFF does in the upper table. The tables are
// not inverses of each other: U+1FBE goes down to U+03B9 but has no upper-case mapping.
TEST(Utf8CaseTables, HoldTheTellingRows) {
    auto up = [](uint32_t c) { return utf8_case_pair_lookup(c, utf8_upper_case_pairs, utf8_upper_case_pair_count); };
    auto down = [](uint32_t c) { return utf8_case_pair_lookup(c, utf8_lower_case_pairs, utf8_lower_case_pair_count); };
    EXPECT_EQ(utf8_upper_case_pairs[0].from, 0x61u);
    EXPECT_EQ(utf8_upper_case_pairs[utf8_upper_case_pair_count - 1].from, 0xFF5Au);
    EXPECT_EQ(utf8_lower_case_pairs[0].from, 0x41u);
    EXPECT_EQ(utf8_lower_case_pairs[utf8_lower_case_pair_count - 1].from, 0xFF3Au);
    EXPECT_EQ(up(0xFF), 0xFFu);
    EXPECT_EQ(down(0x130), 0x130u);
    EXPECT_EQ(down(0x3C2), 0x3C3u);
    EXPECT_EQ(down(0x1C5), 0x1C6u);
    EXPECT_EQ(down(0x1FBE), 0x3B9u);
    EXPECT_EQ(down(0x2126), 0x3C9u);
    EXPECT_EQ(up(0x1FBE), 0x1FBEu);
    EXPECT_EQ(up(0x451), 0x401u);
    EXPECT_EQ(down(0x24B6), 0x24D0u);
    EXPECT_EQ(up(0x24D0), 0x24B6u);
}

TEST(Utf8ChangeCase, MapsLettersOfEveryBlockAndLeavesTheRest) {
    EXPECT_EQ(upper("abc xyz 09"), "ABC XYZ 09");
    // U+0451 becomes U+0401, which changes the first byte as well as the second.
    EXPECT_EQ(upper("\xD1\x91"), "\xD0\x81");                        // ё -> Ё
    EXPECT_EQ(lower("\xD0\x81\xD0\x96"), "\xD1\x91\xD0\xB6");        // ЁЖ -> ёж
    EXPECT_EQ(upper("\xC3\xA9\xC3\xBF"), "\xC3\x89\xC3\xBF");        // é -> É, ÿ stays
    EXPECT_EQ(lower("\xCF\x82"), "\xCF\x83");                        // final sigma
    EXPECT_EQ(upper("\xEF\xBD\x81"), "\xEF\xBC\xA1");                // fullwidth a
    EXPECT_EQ(upper("\xE2\x82\xAC"), "\xE2\x82\xAC");                // € has no case
}

TEST(Utf8ChangeCase, NulBecomesQuestionMarkAndACutOffCharacterStaysAsItIs) {
    // Unlike the counters, case change goes on past a NUL up to the given length, so the 'b' is
    // still converted.
    EXPECT_EQ(upper(std::string("a\0b", 3)), "A?B");
    EXPECT_EQ(upper("a\xD1"), "A\xD1");
}

// A stray 0x85 decodes to code point 0x85, whose proper encoding is the two bytes C2 85. Writing
// that back would overrun the one byte it came from, so the original byte has to stay.
TEST(Utf8ChangeCase, MalformedBytesNeverGrowTheText) {
    // Re-encoding these code points would take more bytes than they came in.
    EXPECT_EQ(upper("\x85\x85z"), "\x85\x85Z");
    EXPECT_EQ(upper("\xDF\xFF"), "\xDF\xFF");
}

TEST(Utf8ChangeCase, FailsForLengthChangesAndCodePointsAboveTheBmp) {
    // U+2126 takes three bytes and its lower case U+03C9 two, so the output would end one byte
    // before the input does, and this is reported as an error.
    EXPECT_EQ(lower("x\xE2\x84\xA6"), "error: change_case_UTF8 error: end pointers do not match");
    EXPECT_EQ(lower("\xE1\xBE\xBE"), "error: change_case_UTF8 error: end pointers do not match");
    // This character has no case, yet it fails because its code point is above 0xFFFF.
    EXPECT_EQ(upper("a\xF0\x9F\x98\x80"), "error: change_case_UTF8 error: too big tmpVal(0x0001F600)");
    // The string helpers keep only the message, so the type is checked through a direct call on a
    // writable array.
    Exception e = thrown_exception([] {
        char text[] = "\xF0\x9F\x98\x80";
        change_case_UTF8(text, 4, utf8_upper_case_pairs, utf8_upper_case_pair_count);
    });
    EXPECT_EQ(e.type(), nullptr);
}
