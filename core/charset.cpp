// Charset construction (the built-in UTF-8 charset and charsets loaded from
// description files), the reverse-table lookup, the code-point store used by
// percent-unescaping, and the request's Charset_context.
#include "core/charset.h"

#include <algorithm>
#include <cstring>

#include <pcre.h>

#include "core/charset_registry.h"
#include "core/exception.h"
#include "core/utf8.h"

namespace {

// PCRE's own character tables, as the library compiles with them by default.
// The library hands them out only through a compiled pattern.
void copy_default_regex_tables(unsigned char* target) {
    const char* error = nullptr;
    int error_offset = 0;
    pcre* pattern = pcre_compile("", 0, &error, &error_offset, nullptr);
    const unsigned char* defaults = nullptr;
    if (pattern) {
        pcre_fullinfo(pattern, nullptr, PCRE_INFO_DEFAULT_TABLES, &defaults);
        pcre_free(pattern);
    }
    if (defaults) {
        memcpy(target, defaults, Charset_tables::regex_tables_size);
        return;
    }
    const unsigned char* made = pcre_maketables();
    memcpy(target, made, Charset_tables::regex_tables_size);
    pcre_free(const_cast<unsigned char*>(made));
}

char* flat_copy(const String::Chars& text) {
    String::Chars copy = text;
    return safe_strdup(copy.flatten());
}

}  // namespace

// Entries of equal code points stand together; an entry of byte 0 is no
// mapping, so the first of them with another byte answers.
unsigned char Charset_tables::byte_of(uint32_t code_point) const {
    const Charset_unicode_entry* end = from_unicode + from_unicode_count;
    const Charset_unicode_entry* found =
        std::lower_bound(from_unicode, end, code_point,
                         [](const Charset_unicode_entry& entry, uint32_t wanted) { return entry.code_point < wanted; });
    for (; found < end && found->code_point == code_point; found++)
        if (found->byte)
            return found->byte;
    return 0;
}

Charset::Charset(Charset_context* context, const String* file_name, const String::Chars& name)
    : name_(name),
      name_cstr_(flat_copy(name)),
      name_string_(new String(name, L_CLEAN)),
      is_utf8_(!file_name),
      tables_(static_cast<Charset_tables*>(safe_malloc_atomic(sizeof(Charset_tables)))),
      xml_handler_(nullptr) {
    if (file_name) {
        size_t length = 0;
        char* text = read_charset_file_text(context, *file_name, &length);
        load_charset_tables(text, *file_name, *tables_);
        register_xml_handler();
    } else {
        memset(tables_, 0, sizeof(Charset_tables));
        copy_default_regex_tables(tables_->regex);
    }
    xml_handler_ = xmlFindCharEncodingHandler(name_cstr_);
    if (!xml_handler_)
        throw Exception("zorvel.runtime", new String(name, L_TAINTED), "unsupported encoding");
}

void Charset::store_code_point(char*& output, uint32_t code_point, char fallback) const {
    if (is_utf8_) {
        output = utf8_encode(output, code_point);
        return;
    }
    unsigned char byte = tables_->byte_of(code_point);
    char stored = byte ? static_cast<char>(byte) : fallback;
    if (stored)
        *output++ = stored;
}

Charset_context::Charset_context()
    : source(&Charset_registry::utf8()), client(&Charset_registry::utf8()), mail(&Charset_registry::utf8()) {}
