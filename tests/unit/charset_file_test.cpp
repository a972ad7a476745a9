// Charset description files: reading the text of a file and filling the
// tables from it, cell by cell.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/charset.h"
#include "tests/unit/charset_test_support.h"
#include "tests/unit/thrown_exception.h"

namespace {

// Checks how the text of a charset description becomes a filled Charset_tables. Most tests build
// the text in memory, a header line followed by rows of TAB-separated cells, load it through
// tables_of and then inspect the regex block, to_unicode and the reverse lookup byte_of. Tests
// about line breaks and missing files go through read_charset_file_text first, whose output is the
// text that load_charset_tables takes. Failures are caught with thrown_exception and compared by
// type, comment and source.
const char* const header = "char\tspace\tdigit\thex\tletter\tword\tlower\tunicode\tsecond\n";

// Tables loaded from the text of a description file.
Charset_tables& tables_of(const std::string& text) {
    Charset_tables& tables = *static_cast<Charset_tables*>(safe_malloc_atomic(sizeof(Charset_tables)));
    // The loader takes a writable char*, so it works on a copy and the caller's text stays
    // unchanged. The copy is gone when the function returns, while the tables are still read after
    // that.
    std::string copy = text;
    load_charset_tables(&copy[0], test_string("test.cfg"), tables);
    return tables;
}

bool class_bit(const Charset_tables& tables, size_t class_offset, unsigned char byte) {
    // Each class is a map of 256 bits in 32 bytes, lowest bit first. For '7' (0x37, 55) this reads
    // byte 6 of the map and tests bit 7, mask 0x80.
    return tables.regex[Charset_tables::class_bits_offset + class_offset + byte / 8] & (1u << (byte % 8));
}

unsigned char type_bits(const Charset_tables& tables, unsigned char byte) {
    // One byte of flags per character, so a character in several classes has their type_ values
    // ORed together.
    return tables.regex[Charset_tables::types_offset + byte];
}

// A file of n lines each giving one code point (from U+0100 up) to byte 0x80.
std::string lines_of_code_points(int n) {
    std::string text = header;
    char line[40];
    for (int i = 0; i < n; i++) {
        // Seven TABs leave cells two to seven empty and put the number in the eighth, the unicode
        // cell. Each row names the same byte but a new code point, so each adds its own entry to
        // the reverse table.
        snprintf(line, sizeof line, "0x80\t\t\t\t\t\t\t0x%X\n", 0x100 + i);
        text += line;
    }
    return text;
}

}  // namespace

TEST(CharsetFile, EmptyTablesAreIdentityMapsWithMetaBitsAndControlBytes) {
    Charset_tables& tables = tables_of(header);
    for (int byte = 0; byte < 256; byte++) {
        EXPECT_EQ(tables.regex[Charset_tables::lower_case_offset + byte], byte);
        EXPECT_EQ(tables.regex[Charset_tables::flip_case_offset + byte], byte);
    }
    // Appending '\0' to the std::string makes the loop visit byte 0 as well, which must also carry
    // the meta flag. The literal's own terminator would not be visited.
    for (unsigned char byte : std::string("*+?{^.$|()[") + '\0')
        EXPECT_EQ(type_bits(tables, byte), Charset_tables::type_meta) << byte;
    // The backslash is left out of the meta set in these tables.
    EXPECT_EQ(type_bits(tables, '\\'), 0);
    EXPECT_EQ(type_bits(tables, 'a'), 0);
    // 320 bytes are ten class maps of 32 bytes each.
    for (size_t i = 0; i < 320; i++)
        EXPECT_EQ(tables.regex[Charset_tables::class_bits_offset + i], 0) << i;
    // Bytes 0-31 stand for themselves; nothing else has a code point.
    EXPECT_EQ(tables.from_unicode_count, 32u);
    EXPECT_EQ(tables.to_unicode[9], 9u);
    EXPECT_EQ(tables.to_unicode[32], 0u);
    EXPECT_EQ(tables.byte_of(10), 10);
}

TEST(CharsetFile, CellsSetClassesCaseAndCodePoints) {
    Charset_tables& tables = tables_of(std::string(header) +
                                       "A\t\t\t\t\t\ta\t0x0041\n"
                                       "0x20\tx\n"
                                       "7\t\tx\tx\t\tx\t\t\n"
                                       "0xC0\t\t\t\tx\tx\t0xE0\t0x410\n");
    // "A", five empty cells, "a", 0x0041: case pair and code point, no classes.
    EXPECT_EQ(tables.regex[Charset_tables::lower_case_offset + 'A'], 'a');
    // One row for 'A' sets both directions of the flip table, while lower-casing changes only 'A'
    // and leaves 'a' as it is.
    EXPECT_EQ(tables.regex[Charset_tables::flip_case_offset + 'A'], 'a');
    EXPECT_EQ(tables.regex[Charset_tables::flip_case_offset + 'a'], 'A');
    EXPECT_EQ(tables.regex[Charset_tables::lower_case_offset + 'a'], 'a');
    EXPECT_EQ(tables.to_unicode['A'], 0x41u);
    // A case pair alone does not make a byte a letter; only the letter cell sets that flag.
    EXPECT_EQ(type_bits(tables, 'A'), 0);

    EXPECT_EQ(type_bits(tables, ' '), Charset_tables::type_space);
    EXPECT_TRUE(class_bit(tables, Charset_tables::class_space, ' '));
    EXPECT_EQ(tables.to_unicode[' '], 0u);  // only two cells: no code point

    // A one-character cell is that character's byte: "7" is 0x37.
    EXPECT_EQ(type_bits(tables, '7'), Charset_tables::type_digit | Charset_tables::type_xdigit | Charset_tables::type_word);
    EXPECT_TRUE(class_bit(tables, Charset_tables::class_digit, '7'));
    EXPECT_TRUE(class_bit(tables, Charset_tables::class_word, '7'));
    // The hex cell sets the type flag checked above but no bit in the class map, unlike the digit
    // and word cells.
    EXPECT_FALSE(class_bit(tables, Charset_tables::class_xdigit, '7'));
    EXPECT_EQ(tables.to_unicode['7'], 0u);  // a trailing TAB adds no cell

    EXPECT_EQ(type_bits(tables, 0xC0), Charset_tables::type_letter | Charset_tables::type_word);
    // 0xE0 has no row of its own; its way back comes from the lower cell of the 0xC0 row.
    EXPECT_EQ(tables.regex[Charset_tables::flip_case_offset + 0xE0], 0xC0);
    EXPECT_EQ(tables.to_unicode[0xC0], 0x410u);
    EXPECT_EQ(tables.byte_of(0x410), 0xC0);
}

TEST(CharsetFile, EmptyUnicodeCellMeansTheByteItselfAndSecondCodePointsAddEntries) {
    Charset_tables& tables = tables_of(std::string(header) +
                                       "0x41\t\t\t\t\t\t\t\t0x0\n"        // eighth cell empty, ninth 0
                                       "0x42\t\t\t\t\t\t\t0x00\n"         // eighth cell 0
                                       "0x43\t\t\t\t\t\t\t5\n"            // one character: its byte
                                       "0xB9\t\t\t\t\t\t\t0x2116\t0x2117\n"
                                       "0241\t\t\t\t\t\t\t0x40E\n"        // leading zero: octal, 0241 is 0xA1
                                       "0x12345\t\t\t\t\t\t\t0x100000401\n");  // low 8 and 32 bits
    // The ninth cell makes the empty eighth one exist, and an existing empty cell stands for the
    // byte itself. A row that ends before it leaves the code point 0.
    EXPECT_EQ(tables.to_unicode[0x41], 0x41u);
    EXPECT_EQ(tables.to_unicode[0x42], 0x42u);
    // The cell "5" is read as the character '5', code 0x35, and not as the number 5.
    EXPECT_EQ(tables.to_unicode[0x43], 0x35u);
    EXPECT_EQ(tables.byte_of(0), 0);  // the zero ninth cell added nothing; byte 0's own entry is ignored
    EXPECT_EQ(tables.to_unicode[0xB9], 0x2116u);
    EXPECT_EQ(tables.byte_of(0x2116), 0xB9);
    EXPECT_EQ(tables.byte_of(0x2117), 0xB9);
    EXPECT_EQ(tables.to_unicode[0xA1], 0x40Eu);
    // 0x12345 is cut to byte 0x45 and 0x100000401 to code point 0x401.
    EXPECT_EQ(tables.to_unicode[0x45], 0x401u);
    // A code point without a byte gives 0, the same answer as code point 0 itself, so callers
    // cannot tell the two apart.
    EXPECT_EQ(tables.byte_of(0x20AC), 0);
}

TEST(CharsetFile, HeaderCommentsAndEmptyLinesAreSkippedAndTheReverseTableIsSorted) {
    Charset_tables& tables = tables_of(
        "0x41\t\t\t\t\t\t\t0x41\n"  // the first line is a header whatever it holds
        "\n"
        "# 0x42\t\t\t\t\t\t\t0x42\n"
        "0xC1\t\t\t\t\t\t\t0x411\n"
        "\n"
        "0xC0\t\t\t\t\t\t\t0x410");  // no line break at the end
    EXPECT_EQ(tables.to_unicode[0x41], 0u);
    EXPECT_EQ(tables.to_unicode[0x42], 0u);
    // The 0xC1 row comes before the 0xC0 row on purpose: the code points arrive in descending
    // order, so the order check below needs a real sort.
    EXPECT_EQ(tables.to_unicode[0xC0], 0x410u);
    EXPECT_EQ(tables.to_unicode[0xC1], 0x411u);
    for (uint32_t i = 1; i < tables.from_unicode_count; i++)
        EXPECT_LE(tables.from_unicode[i - 1].code_point, tables.from_unicode[i].code_point);
    EXPECT_EQ(tables.from_unicode[tables.from_unicode_count - 1].code_point, 0x411u);
}

TEST(CharsetFile, FiveHundredCodePointsLoadAndOneMoreFails) {
    // With the 32 control bytes added at the end, 468 lines make 500 entries.
    EXPECT_EQ(tables_of(lines_of_code_points(468)).from_unicode_count, 500u);

    String& file_name = test_string("big.cfg");
    // 469 rows and the 32 control bytes make 501 entries, one over the limit.
    std::string text = lines_of_code_points(469);
    Charset_tables tables;
    Exception e = thrown_exception([&] { load_charset_tables(&text[0], file_name, tables); });
    EXPECT_STREQ(e.comment(), "charset must contain not more then 500 unicode values");
    EXPECT_STREQ(e.type(), "zorvel.runtime");
    // Addresses are compared: the exception must refer to the very String passed as the file name,
    // not to an equal copy.
    EXPECT_EQ(Exception_source_peek::raw_source(e), &file_name);
}

TEST(CharsetFile, ReadingDropsTheByteOrderMarkAndNormalisesLineBreaks) {
    std::string path = write_test_file("crlf.cfg", "\xEF\xBB\xBFheader\r\nline one\rline two\r\n");
    size_t length = 0;
    char* text = read_charset_file_text(nullptr, test_string(path), &length);
    // The 30 bytes read shrink to 25: three for the mark and one for each of the two CR LF pairs.
    // The lone CR also becomes a line feed, at no change in length.
    EXPECT_EQ(std::string(text, length), "header\nline one\nline two\n");
    EXPECT_EQ(text[length], 0);
}

TEST(CharsetFile, CrLfFileLoadsLikeLf) {
    std::string lf = std::string(header) + "0xC0\t\t\t\tx\tx\t0xE0\t0x410\n";
    // The length strlen - 1 drops the header's own line feed so that CR LF can take its place.
    std::string crlf = std::string(header, strlen(header) - 1) + "\r\n0xC0\t\t\t\tx\tx\t0xE0\t0x410\r\n";
    std::string path = write_test_file("crlf-table.cfg", crlf);
    size_t length = 0;
    char* text = read_charset_file_text(nullptr, test_string(path), &length);
    Charset_tables& from_crlf = *static_cast<Charset_tables*>(safe_malloc_atomic(sizeof(Charset_tables)));
    load_charset_tables(text, test_string(path), from_crlf);
    // The whole objects are compared byte by byte, so unused parts of the tables must come out
    // alike from both loads too.
    EXPECT_EQ(memcmp(&from_crlf, &tables_of(lf), sizeof(Charset_tables)), 0);
}

TEST(CharsetFile, MissingFileFailsWithTheFileError) {
    String& file_name = test_string(charset_test_directory() + "/no-such.cfg");
    size_t length = 0;
    Exception e = thrown_exception([&] { read_charset_file_text(nullptr, file_name, &length); });
    EXPECT_STREQ(e.type(), "file.missing");
    EXPECT_EQ(Exception_source_peek::raw_source(e), &file_name);
    EXPECT_NE(strstr(e.comment(), "actual filename"), nullptr) << e.comment();
}

TEST(CharsetFile, GarbageNeverBreaksLoading) {
    std::string garbage = header;
    for (int i = 0; i < 2000; i++)
        garbage += static_cast<char>((i * 7919) % 251 + 1);
    Charset_tables& tables = tables_of(garbage);
    EXPECT_LE(tables.from_unicode_count, 500u);
}
