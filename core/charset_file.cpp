// Charset description files: reading a file's text and filling a charset's
// tables from it.
//
// The file is tab-separated text. Its first line is a header and is skipped;
// empty lines and lines starting with '#' are skipped too. Every other line
// describes one byte in up to nine cells (cells after the ninth are ignored,
// a trailing TAB adds no cell):
//   1 the byte, 2 white space, 3 digit, 4 hexadecimal digit, 5 letter,
//   6 word character, 7 lower-case counterpart, 8 code point, 9 second code
//   point.
// A value cell of one character stands for that character's byte; a longer
// one is a number in C notation (decimal, 0x hexadecimal, leading-0 octal).
// The class cells 2 to 6 count when they are not empty.
#include "core/charset.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/charset_registry.h"
#include "core/exception.h"
#include "core/file_access.h"
#include "core/text_cut.h"

namespace {

const char* const meta_characters = "*+?{^.$|()[";
const size_t cell_count = 9;

// Cells of one line; null for a cell the line does not have.
struct Line_cells {
    const char* cell[cell_count];
};

// The value of a value cell: a single character's byte, else the number
// strtol reads (base 0); an empty cell is 0.
unsigned long cell_value(const char* cell) {
    if (!cell[0])
        return 0;
    if (!cell[1])
        return static_cast<unsigned char>(cell[0]);
    return static_cast<unsigned long>(strtol(cell, nullptr, 0));
}

bool is_flag_set(const char* cell) { return cell && *cell; }

void set_class_bit(Charset_tables& tables, size_t class_offset, unsigned char byte) {
    tables.regex[Charset_tables::class_bits_offset + class_offset + byte / 8] |=
        static_cast<unsigned char>(1u << (byte % 8));
}

void set_type_bit(Charset_tables& tables, unsigned char byte, unsigned char bit) {
    tables.regex[Charset_tables::types_offset + byte] |= bit;
}

// Identity case maps, no classes, the meta bit on byte 0 and the characters
// that are special in a pattern; no code points.
void clear_tables(Charset_tables& tables) {
    memset(&tables, 0, sizeof tables);
    for (int byte = 0; byte < 256; byte++) {
        tables.regex[Charset_tables::lower_case_offset + byte] = static_cast<unsigned char>(byte);
        tables.regex[Charset_tables::flip_case_offset + byte] = static_cast<unsigned char>(byte);
    }
    set_type_bit(tables, 0, Charset_tables::type_meta);
    for (const char* meta = meta_characters; *meta; meta++)
        set_type_bit(tables, static_cast<unsigned char>(*meta), Charset_tables::type_meta);
}

// Appends {code_point, byte} to the reverse table, keeping the first code
// point of a byte in to_unicode.
void add_code_point(Charset_tables& tables, const String& file_name, uint32_t code_point, unsigned char byte) {
    if (tables.from_unicode_count >= Charset_tables::max_unicode_values)
        throw Exception("zorvel.runtime", &file_name, "charset must contain not more then %d unicode values",
                        static_cast<int>(Charset_tables::max_unicode_values));
    if (!tables.to_unicode[byte])
        tables.to_unicode[byte] = code_point;
    Charset_unicode_entry& entry = tables.from_unicode[tables.from_unicode_count++];
    entry.code_point = code_point;
    entry.byte = byte;
}

Line_cells cut_cells(char* line) {
    Line_cells cells = {};
    char* cursor = line;
    for (size_t i = 0; i < cell_count; i++) {
        cells.cell[i] = next_token(&cursor, '\t');
        if (!cells.cell[i])
            break;
    }
    return cells;
}

void apply_line(Charset_tables& tables, const String& file_name, char* line) {
    Line_cells cells = cut_cells(line);
    unsigned char byte = static_cast<unsigned char>(cell_value(cells.cell[0]));
    if (is_flag_set(cells.cell[1])) {
        set_type_bit(tables, byte, Charset_tables::type_space);
        set_class_bit(tables, Charset_tables::class_space, byte);
    }
    if (is_flag_set(cells.cell[2])) {
        set_type_bit(tables, byte, Charset_tables::type_digit);
        set_class_bit(tables, Charset_tables::class_digit, byte);
    }
    if (is_flag_set(cells.cell[3]))
        set_type_bit(tables, byte, Charset_tables::type_xdigit);
    if (is_flag_set(cells.cell[4]))
        set_type_bit(tables, byte, Charset_tables::type_letter);
    if (is_flag_set(cells.cell[5])) {
        set_type_bit(tables, byte, Charset_tables::type_word);
        set_class_bit(tables, Charset_tables::class_word, byte);
    }
    if (cells.cell[6]) {
        unsigned char lower = static_cast<unsigned char>(cell_value(cells.cell[6]));
        if (lower) {
            tables.regex[Charset_tables::lower_case_offset + byte] = lower;
            tables.regex[Charset_tables::flip_case_offset + byte] = lower;
            tables.regex[Charset_tables::flip_case_offset + lower] = byte;
        }
    }
    if (cells.cell[7]) {
        uint32_t code_point = static_cast<uint32_t>(cell_value(cells.cell[7]));
        add_code_point(tables, file_name, code_point ? code_point : byte, byte);
    }
    if (cells.cell[8]) {
        uint32_t second = static_cast<uint32_t>(cell_value(cells.cell[8]));
        if (second)
            add_code_point(tables, file_name, second, byte);
    }
}

// Control bytes the file left without a code point stand for themselves.
void map_unmapped_control_bytes(Charset_tables& tables, const String& file_name) {
    for (unsigned char byte = 0; byte < 32; byte++)
        if (!tables.to_unicode[byte])
            add_code_point(tables, file_name, byte, byte);
}

void sort_reverse_table(Charset_tables& tables) {
    std::sort(tables.from_unicode, tables.from_unicode + tables.from_unicode_count,
              [](const Charset_unicode_entry& a, const Charset_unicode_entry& b) {
                  return a.code_point < b.code_point;
              });
}

}  // namespace

char* read_charset_file_text(Charset_context* context, const String& file_name, size_t* length) {
    static Charset_context* utf8_context = new Charset_context();
    const char* text = zv_read_text_file(context ? *context : *utf8_context, file_name, true);
    *length = strlen(text);
    // The reader gives a buffer of its own, which the loader cuts in place.
    return const_cast<char*>(text);
}

void load_charset_tables(char* text, const String& file_name, Charset_tables& tables) {
    clear_tables(tables);
    char* cursor = text;
    next_token(&cursor, '\n');  // the header line
    while (char* line = next_token(&cursor, '\n')) {
        if (!*line || *line == '#')
            continue;
        apply_line(tables, file_name, line);
    }
    map_unmapped_control_bytes(tables, file_name);
    sort_reverse_table(tables);
}
