// Charset: one charset's tables (byte to Unicode and back, the case and class
// tables of the regular-expression library) and the conversions and escapes
// that depend on them. The built-in UTF-8 charset and the 8-bit charsets
// loaded from description files are both Charsets; Charset_context holds the
// source, client and mail charsets of a request. The registry of charsets by
// name is in core/charset_registry.h.
//
// Buffers returned by the conversions are new NUL-terminated texts in
// pointer-free collected memory, unless said otherwise. No conversion fails on
// bad input: what a charset cannot hold becomes "?", a decimal character
// reference or a percent escape.
#ifndef ZORVEL_CORE_CHARSET_H
#define ZORVEL_CORE_CHARSET_H

#include <cstddef>
#include <cstdint>

#include <libxml/encoding.h>

#include "core/hash.h"
#include "core/memory.h"
#include "core/string.h"

class Charset_context;
template <typename T> class Array;

// In a HashString of string bodies (the environment of a child process) the
// empty body is "no value".
template <> struct Hash_value<String::Chars> {
    static bool is_null(const String::Chars& value) { return value.is_empty(); }
    static String::Chars null() { return String::Chars(); }
};

// A converted text and its length in bytes.
struct Text_buffer {
    const char* text;
    size_t length;
};

// One entry of the reverse table: a code point and the byte that holds it.
struct Charset_unicode_entry {
    uint32_t code_point;
    unsigned char byte;
};

// The tables of an 8-bit charset, filled from its description file (all
// zero for UTF-8 apart from the regex tables). Pointer-free.
struct Charset_tables {
    static constexpr size_t regex_tables_size = 1088;
    static constexpr size_t max_unicode_values = 500;

    // Offsets in the regex tables, the layout of pcre_maketables: lower-case
    // map, flip-case map, ten class bitmaps of 32 bytes, character types.
    static constexpr size_t lower_case_offset = 0;
    static constexpr size_t flip_case_offset = 256;
    static constexpr size_t class_bits_offset = 512;
    static constexpr size_t types_offset = 832;
    // Class bitmaps, relative to class_bits_offset.
    static constexpr size_t class_space = 0;
    static constexpr size_t class_xdigit = 32;
    static constexpr size_t class_digit = 64;
    static constexpr size_t class_upper = 96;
    static constexpr size_t class_lower = 128;
    static constexpr size_t class_word = 160;
    static constexpr size_t class_graph = 192;
    static constexpr size_t class_print = 224;
    static constexpr size_t class_punct = 256;
    static constexpr size_t class_cntrl = 288;
    // Bits of the character-type bytes.
    static constexpr unsigned char type_space = 0x01;
    static constexpr unsigned char type_letter = 0x02;
    static constexpr unsigned char type_digit = 0x04;
    static constexpr unsigned char type_xdigit = 0x08;
    static constexpr unsigned char type_word = 0x10;
    static constexpr unsigned char type_meta = 0x80;

    unsigned char regex[regex_tables_size];
    uint32_t to_unicode[256];  // 0: the byte has no code point
    Charset_unicode_entry from_unicode[max_unicode_values];  // sorted by code point
    uint32_t from_unicode_count;

    // The byte holding code_point (binary search in from_unicode); 0 when the
    // charset has none.
    unsigned char byte_of(uint32_t code_point) const;
};

class Charset : public ZV_Allocated {
public:
    // With a file name: an 8-bit charset loaded from that description file
    // (read through context's source charset) and registered with libxml2.
    // Without one: the built-in UTF-8 charset with PCRE's default tables. name
    // is upper case. Raises the loading errors, "already allocated %d
    // handlers, no space for new encoding '%s'", and "unsupported encoding"
    // (type "zorvel.runtime", the name as tainted source) when libxml2 finds
    // no handler under the name.
    Charset(Charset_context* context, const String* file_name, const String::Chars& name);

    bool is_utf8() const { return is_utf8_; }
    // The upper-case name as text, as a clean String and as one flat
    // NUL-terminated text.
    const String::Chars& name() const { return name_; }
    const String& name_string() const { return *name_string_; }
    const char* name_cstr() const { return name_cstr_; }

    // The tables in the layout pcre_compile takes.
    const unsigned char* regex_tables() const { return tables_->regex; }
    // The lower-case and flip-case maps (part of the regex tables).
    unsigned char lower(unsigned char c) const { return tables_->regex[Charset_tables::lower_case_offset + c]; }
    unsigned char flip(unsigned char c) const { return tables_->regex[Charset_tables::flip_case_offset + c]; }
    // Code point of a byte, 0 for none (always 0 for UTF-8).
    uint32_t to_unicode(unsigned char c) const { return tables_->to_unicode[c]; }
    const Charset_tables& tables() const { return *tables_; }
    // The libxml2 handler found under the name.
    xmlCharEncodingHandler* xml_handler() const { return xml_handler_; }

    // Conversions between charsets. An empty input gives the empty text; the
    // same charset on both sides (or UTF-8 on both) gives the input itself.
    static Text_buffer transcode(const char* buffer, size_t length, const Charset& from, const Charset& to);
    // This 8-bit charset to UTF-8: each byte's code point, "?" for none.
    Text_buffer transcodeToUTF8(const char* buffer, size_t length) const;
    // UTF-8 to this 8-bit charset: ASCII copied, other characters through the
    // reverse table, "&#N;" for those it lacks, "?" for malformed sequences; a
    // character cut off by the end is dropped.
    Text_buffer transcodeFromUTF8(const char* buffer, size_t length) const;
    // The same for a string body; an empty result is the empty Chars.
    static String::Chars transcode_body(const String::Chars& body, const Charset& from, const Charset& to);

    // For the XML libraries, which work in UTF-8. transcode_buf converts text
    // of this charset to UTF-8 through the libxml2 handler's input function
    // into a buffer from xmlMalloc (the library may free it); raises
    // "transcode_buf failed (%d)". transcode_cstr converts NUL-terminated
    // UTF-8 to this charset through the output function; raises
    // "transcode_cstr failed (%d)"; null gives the empty text.
    const char* transcode_buf(const char* buffer, size_t length, size_t* result_length = nullptr) const;
    Text_buffer transcode_cstr(const char* utf8_text) const;
    // transcode_cstr as a tainted String; an empty result gives an empty one.
    String& transcode_from_xml(const char* utf8_text) const;

    // Percent escaping of text in charset: letters, digits and "*@-_+./"
    // stay, other single bytes become "%XX", characters from U+0080 "%uXXXX"
    // (a surrogate pair of two such escapes above U+FFFF). Stops at a NUL.
    static Text_buffer escape(const char* buffer, size_t length, const Charset& charset);
    // JSON string escaping of text in charset: characters from U+0080 become
    // "\uXXXX" (a surrogate pair above U+FFFF), the JSON specials and control
    // bytes their escapes. Stops at a NUL.
    static Text_buffer escape_JSON(const char* buffer, size_t length, const Charset& charset);

    // Appends one character for code_point at output and moves output past
    // it: its UTF-8 bytes for UTF-8 (code point 0 as "?"), else this
    // charset's byte for it or the fallback byte; a byte 0 appends nothing.
    // Writes at most 6 bytes.
    void store_code_point(char*& output, uint32_t code_point, char fallback) const;

private:
    String::Chars name_;
    const char* name_cstr_;
    const String* name_string_;
    bool is_utf8_;
    Charset_tables* tables_;
    xmlCharEncodingHandler* xml_handler_;

    // Binds a free libxml2 converter slot to this charset's tables and
    // registers a handler named name_cstr_ with it.
    void register_xml_handler();
};

// The charsets in effect for one request; all three start as UTF-8.
class Charset_context : public ZV_Allocated {
public:
    Charset_context();
    Charset* source;
    Charset* client;
    Charset* mail;
};

// The two converters between an 8-bit charset's tables and UTF-8, shared by
// Charset::transcode and the libxml2 handlers. Each converts [input, input +
// length) piece by piece (one byte, one character or one replacement) into
// output, stopping before the first piece that would pass capacity bytes;
// with a null output nothing is written and everything is counted. Returns
// the bytes written (or counted); *consumed receives the input bytes used.
// From UTF-8, a character cut off by the end of the input is not consumed.
size_t charset_to_utf8_convert(const Charset_tables& tables, const unsigned char* input, size_t length, char* output,
                               size_t capacity, size_t* consumed);
size_t charset_from_utf8_convert(const Charset_tables& tables, const unsigned char* input, size_t length, char* output,
                                 size_t capacity, size_t* consumed);

// Replaces each String of the array by its transcoded copy (String::transcode).
void transcode_string_array(Array<const String*>& strings, const Charset& from, const Charset& to);
// Replaces each value of the hash in place by its transcoded body.
void transcode_hash_bodies(HashString<String::Chars>& bodies, const Charset& from, const Charset& to);

// Charset description files.

// The text of a charset file, read whole: a UTF-8 byte-order mark dropped
// (the text is then UTF-8 and is converted to context's source charset), line
// breaks turned into LF. The result is writable and NUL-terminated. Raises the
// file errors ("file.missing", "file.access", "file.read") with the file name
// as source, through the file layer (shared lock, owner check).
char* read_charset_file_text(Charset_context* context, const String& file_name, size_t* length);

// Fills tables from the text of a description file (changed in place while it
// is cut into lines and cells). Raises "charset must contain not more then %d
// unicode values" (type "zorvel.runtime", file_name as source) when the
// reverse table would pass 500 entries.
void load_charset_tables(char* text, const String& file_name, Charset_tables& tables);

#endif
