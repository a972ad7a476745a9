// Base64: the encoded text with its line feeds, encoding and decoding in steps,
// the skipping of characters outside the alphabet and the padding rule.
#include "core/base64.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

// Runs the encoder and decoder over literal pairs, generated bytes and split input. Two wrappers
// turn the pointer-and-length interface into strings, so whole-text tests compare plain values.
// The step tests call the lower-level functions directly: the caller keeps the carry between
// steps, and the encoder also needs its line counter kept and a closing call after the last step.
// One-call output serves as the reference for the stepped encoder.
std::string encode(const std::string& bytes) { return zv_base64_encode(bytes.data(), bytes.size()); }

std::string decode(const std::string& text) {
    char* result = nullptr;
    size_t length = zv_base64_decode(text.data(), text.size(), &result);
    EXPECT_EQ(result[length], 0) << "decoded text is NUL-terminated";
    // The explicit length keeps decoded NUL bytes; building from the pointer alone would cut
    // "a\0\0abc" down to "a".
    return std::string(result, length);
}

std::string every_byte_value(size_t length) {
    std::string bytes;
    // The step 7 shares no factor with 256, so the values 3, 10, 17 and so on repeat only after
    // 256 bytes.
    for (size_t i = 0; i < length; i++)
        bytes += static_cast<char>(i * 7 + 3);
    return bytes;
}

}  // namespace

TEST(Base64Encode, GroupsAndPadding) {
    struct Case {
        std::string bytes;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {"abcd", "YWJjZA=="},
        {std::string("\0", 1), "AA=="},
        {"\xff\xfe\xfd", "//79"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encode(c.bytes), c.expected);
}

TEST(Base64Encode, LineFeedFollowsEvery76Characters) {
    // 57 bytes make 19 groups of three, so 19 * 4 = 76 characters plus the line feed.
    std::string line = encode(std::string(57, 'a'));
    ASSERT_EQ(line.size(), 77u);
    EXPECT_EQ(line.find('\n'), 76u);

    EXPECT_EQ(encode(std::string(114, 'a')), line + line);
    EXPECT_EQ(encode(std::string(58, 'a')), line + "YQ==");
    // A padded last group that completes a line gets no line feed.
    std::string padded_line = encode(std::string(56, 'a'));
    EXPECT_EQ(padded_line.size(), 76u);
    EXPECT_EQ(padded_line.find('\n'), std::string::npos);
}

TEST(Base64Encode, TextFitsTheAnnouncedSize) {
    for (size_t length = 0; length < 400; length++) {
        std::string text = encode(every_byte_value(length));
        // The added 1 is room for the terminating NUL, which the returned length leaves out.
        EXPECT_LE(text.size() + 1, zv_base64_encoded_size(length)) << length;
    }
}

TEST(Base64Encode, StepsGiveTheSameTextAsOneCall) {
    const std::string bytes = every_byte_value(1000);
    const std::string whole = encode(bytes);
    // 1 and 2 are shorter than a group, 4 and 5 leave a remainder, 57 fills a line, 58 overruns it
    // by one byte, and 4096 takes all 1000 bytes at once.
    for (size_t chunk : {1, 2, 4, 5, 57, 58, 4096}) {
        std::string text;
        int groups_on_line = 0;
        Base64_encode_carry carry = {};
        for (size_t at = 0; at < bytes.size(); at += chunk) {
            size_t length = std::min(chunk, bytes.size() - at);
            // Up to two bytes may wait in the carry from the step before, so the buffer is sized
            // for them as well.
            std::string output(zv_base64_encoded_size(length + 2), '#');
            size_t written = zv_base64_encode_step(bytes.data() + at, length, &output[0], &groups_on_line, &carry);
            ASSERT_LT(written, output.size());
            text.append(output.data(), written);
        }
        char close[5];
        // 1000 bytes leave one over after 333 groups, and only this call writes it out, as four
        // characters and a NUL.
        size_t written = zv_base64_encode_close(close, &groups_on_line, &carry);
        EXPECT_EQ(close[written], 0);
        text.append(close, written);
        EXPECT_EQ(text, whole) << "chunk " << chunk;
    }
}

TEST(Base64Decode, SkipsOutsideTheAlphabetAndDropsPaddedBytes) {
    struct Case {
        const char* text;
        std::string expected;
    } cases[] = {
        {"YQ==", "a"},
        {"YWI=", "ab"},
        {"YWJj", "abc"},
        {"YW\nJj", "abc"},
        {"Y W\r\nJ*j", "abc"},
        {"YQ==\r\n", "a"},
        {"YQ= =", "a"},
        {"YQ", ""},
        {"YWJjYQ", "abc"},
        {"YWJjYQ=", "ab"},
        {"=", ""},
        {"", ""},
        {"AA==", std::string("\0", 1)},
        {"YQ==YWJj", std::string("a\0\0abc", 6)},
        {"YQ==YQ", std::string("a\0\0", 3)},
    };
    // Padding is dropped only at the end of the text: "YQ==YWJj" keeps two zero bytes in the
    // middle. A group short of four characters yields nothing, yet the "=" ending "YWJjYQ=" still
    // takes one byte off "abc".
    for (const Case& c : cases)
        EXPECT_EQ(decode(c.text), c.expected) << c.text;
}

TEST(Base64Decode, ReadsOnlyTheGivenLength) {
    const char text[] = "YWJjYQ==";
    char* result = nullptr;
    EXPECT_EQ(zv_base64_decode(text, 4, &result), 3u);
    EXPECT_STREQ(result, "abc");
}

TEST(Base64Decode, RoundTripsEveryByteValue) {
    std::string bytes;
    for (int i = 0; i < 256; i++)
        bytes += static_cast<char>(i);
    // Divided by three these lengths leave 2, 0 and 1, which covers each padding form.
    for (size_t length : {254, 255, 256})
        EXPECT_EQ(decode(encode(bytes.substr(0, length))), bytes.substr(0, length));
}

TEST(Base64Decode, StepsCarryAnUnfinishedGroup) {
    const std::string text = "YWJj\nZGVm";
    // Both ends are included, so one of the two steps also gets empty input.
    for (size_t cut = 0; cut <= text.size(); cut++) {
        char output[16];
        Base64_decode_carry carry = {};
        size_t length = zv_base64_decode_step(text.data(), cut, output, &carry);
        length += zv_base64_decode_step(text.data() + cut, text.size() - cut, output + length, &carry);
        EXPECT_EQ(std::string(output, length), "abcdef") << "cut at " << cut;
    }
}
