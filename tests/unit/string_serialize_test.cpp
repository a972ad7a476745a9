// The serialised form of Strings: exact bytes, round trips, and the reader's
// refusal of every buffer a correct writer cannot have made.
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/string.h"
#include "string_test_support.h"

namespace {

// Checks the bytes that String::serialize writes and String::deserialize accepts. The form is a
// prolog, an 8-byte text length, the text, a 0 byte, an 8-byte run count, and then a letter with
// an 8-byte length for each run. The writer leaves the prolog zeroed and the reader does not look
// at its content, which is why hand-made buffers can fill it with 'P'. Expected buffers are put
// together with le64 and with_prolog, while serialized and read_back drive the real writer and
// reader.
const size_t prolog = 16;

// Shifting puts the lowest byte first whatever the byte order of the machine: le64(3) is the byte
// 3 followed by seven 0 bytes.
std::string le64(uint64_t value) {
    std::string bytes;
    for (int i = 0; i < 8; i++)
        bytes += static_cast<char>(value >> (8 * i));
    return bytes;
}

// A buffer of the prolog, then body as given.
std::string with_prolog(const std::string& body) { return std::string(prolog, 'P') + body; }

std::string serialized(const String& s) {
    String::Serialized form = s.serialize(prolog);
    // The size must be given, because the form holds 0 bytes and a copy up to the first NUL would
    // stop inside the prolog.
    return std::string(form.data, form.size);
}

// Deserialises a copy of bytes (kept alive in collected memory, since the
// body points into it) into a fresh String; null when refused.
String* read_back(const std::string& bytes) {
    // One spare byte is allocated, but the reader is told the exact size, so a buffer cut short by
    // one byte really looks short to it.
    char* buffer = safe_malloc_text(bytes.size() + 1);
    memcpy(buffer, bytes.data(), bytes.size());
    auto* s = new String();
    // The target has to be an empty String, since deserialize refuses one that already holds text.
    if (!s->deserialize(buffer, bytes.size(), prolog))
        return nullptr;
    return s;
}

}  // namespace

TEST(StringSerialize, EmptyString) {
    std::string bytes = serialized(String());
    // 16 for the prolog, 8 for the text length, 1 for the 0 byte and 8 for the run count make 33;
    // an empty text has no runs.
    EXPECT_EQ(bytes.size(), 33u);
    EXPECT_EQ(bytes, std::string(prolog, '\0') + le64(0) + std::string(1, '\0') + le64(0));
    String* back = read_back(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->is_empty());
    EXPECT_TRUE(back->langs().is_empty());
}

TEST(StringSerialize, ExactBytesOfOneLetterAndOfARope) {
    String one("abc", L_TAINTED);
    EXPECT_EQ(serialized(one), std::string(prolog, '\0') + le64(3) + "abc" + std::string(1, '\0') + le64(1) + "T" +
                                   le64(3));

    String& mixed = string_of({{"ab", L_CLEAN}, {"c", L_OPTIMIZED_HTML}});
    // The optimize bit is part of the stored letter, so the second run is written as 'H' with that
    // bit set, and the run lengths 2 and 1 add up to the text length 3.
    EXPECT_EQ(serialized(mixed), std::string(prolog, '\0') + le64(3) + "abc" + std::string(1, '\0') + le64(2) +
                                     "0" + le64(2) + optimized('H') + le64(1));
}

TEST(StringSerialize, RoundTrips) {
    std::string long_text(100, 'w');
    String& mixed = string_of({{"ab", L_CLEAN}, {long_text.c_str(), L_TAINTED}, {"c", L_OPTIMIZED_HTML}});
    for (const String* s : {&mixed, new String("plain", L_AS_IS)}) {
        String* back = read_back(serialized(*s));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(text_of(*back), text_of(*s));
        // letters_of keeps the optimize bit, so a round trip that dropped it from the last run
        // would fail here.
        EXPECT_EQ(letters_of(*back), letters_of(*s));
        EXPECT_EQ(back->byte_length(), s->byte_length());
    }
}

TEST(StringSerialize, NeighbouringRunsOfOneLetterReadAsOneLetter) {
    // Two runs of "T", 1 and 3 long, cover the 4 characters. The reader accepts them but joins
    // them, so the languages must end up as one letter and not as a rope.
    std::string bytes = with_prolog(le64(4) + "abcd" + std::string(1, '\0') + le64(2) + "T" + le64(1) + "T" + le64(3));
    String* back = read_back(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->langs().is_rope());
    EXPECT_EQ(letters_of(*back), "TTTT");
}

TEST(StringSerialize, MalformedBuffersAreRefused) {
    const std::string nul(1, '\0');
    const std::string good = with_prolog(le64(3) + "abc" + nul + le64(2) + "0" + le64(1) + "T" + le64(2));
    // The undamaged buffer must load first; otherwise the refusals below could come from a mistake
    // in how the buffers are built.
    ASSERT_NE(read_back(good), nullptr);

    struct Case {
        const char* name;
        std::string bytes;
    };
    // Some cases aim at arithmetic that wraps in 64 bits. A text length of UINT64_MAX plus 1 for
    // the 0 byte gives 0, and run lengths 1 and UINT64_MAX also add up to 0. A run takes 9 bytes,
    // and UINT64_MAX / 9 + 1 runs times 9 wraps to 2, which would seem to fit in the buffer. The
    // reader has to refuse such counts without relying on the wrapped result.
    const Case cases[] = {
        {"one byte short", good.substr(0, good.size() - 1)},
        {"one byte too many", good + "x"},
        {"prolog only", std::string(prolog, 'P')},
        {"shorter than the prolog", std::string(prolog - 1, 'P')},
        {"no room for the length", with_prolog(le64(0).substr(0, 7))},
        {"text runs past the end", with_prolog(le64(5) + "abc")},
        {"length near the top", with_prolog(le64(UINT64_MAX) + "abc" + nul + le64(0))},
        {"no 0 after the text", with_prolog(le64(3) + "abcd" + le64(1) + "0" + le64(3))},
        {"NUL inside the text", with_prolog(le64(3) + "a" + nul + "c" + nul + le64(1) + "0" + le64(3))},
        {"no room for the run count", with_prolog(le64(3) + "abc" + nul + "1234")},
        {"runs sum above the text", with_prolog(le64(3) + "abc" + nul + le64(2) + "0" + le64(2) + "T" + le64(2))},
        {"runs sum below the text", with_prolog(le64(3) + "abc" + nul + le64(1) + "0" + le64(2))},
        {"run length wraps", with_prolog(le64(3) + "abc" + nul + le64(2) + "0" + le64(1) + "T" + le64(UINT64_MAX))},
        {"empty run", with_prolog(le64(3) + "abc" + nul + le64(2) + "0" + le64(0) + "T" + le64(3))},
        {"letter 0", with_prolog(le64(3) + "abc" + nul + le64(1) + nul + le64(3))},
        {"letter no string stores", with_prolog(le64(3) + "abc" + nul + le64(1) + "q" + le64(3))},
        {"keep_appended as a letter", with_prolog(le64(3) + "abc" + nul + le64(1) + "\x7f" + le64(3))},
        {"text without runs", with_prolog(le64(3) + "abc" + nul + le64(0))},
        {"run count beyond the buffer", with_prolog(le64(3) + "abc" + nul + le64(UINT64_MAX / 9 + 1) + "0" + le64(3))},
        {"empty text with a run", with_prolog(le64(0) + nul + le64(1) + "0" + le64(1))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_back(c.bytes), nullptr) << c.name;
}

TEST(StringSerialize, OnlyAnEmptyStringIsFilled) {
    std::string bytes = serialized(String("abc", L_CLEAN));
    String target("x", L_CLEAN);
    // The bytes are valid, so the refusal comes from the target holding "x", and that text must be
    // left as it was.
    EXPECT_FALSE(target.deserialize(bytes.data(), bytes.size(), prolog));
    EXPECT_EQ(text_of(target), "x");
}
