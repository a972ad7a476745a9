// The multipart body reader: boundary, header blocks, attributes, data.
#include "classes/web/multipart_reader.h"

#include <cctype>
#include <cstring>

#include "core/exception.h"
#include "core/memory.h"

namespace {

unsigned char lower(char c) { return static_cast<unsigned char>(tolower(static_cast<unsigned char>(c))); }

// Whether [text, text + length) equals the lower-case pattern, ignoring case.
bool equal_nocase(const char* text, const char* pattern, size_t length) {
    for (size_t at = 0; at < length; ++at)
        if (lower(text[at]) != static_cast<unsigned char>(pattern[at]))
            return false;
    return true;
}

// The first occurrence of the lower-case pattern in [text, end), ignoring
// case; null when none or the pattern is empty.
const char* find_nocase(const char* text, const char* end, const char* pattern, size_t pattern_length) {
    if (!pattern_length || end - text < static_cast<ptrdiff_t>(pattern_length))
        return nullptr;
    const char* last = end - pattern_length;
    unsigned char first = static_cast<unsigned char>(pattern[0]);
    if (!isalpha(first)) {
        // The usual boundary starts with '-': memchr skips to candidates.
        for (const char* at = text; at <= last;) {
            at = static_cast<const char*>(memchr(at, first, last - at + 1));
            if (!at)
                return nullptr;
            if (equal_nocase(at + 1, pattern + 1, pattern_length - 1))
                return at;
            ++at;
        }
        return nullptr;
    }
    for (const char* at = text; at <= last; ++at)
        if (lower(*at) == first && equal_nocase(at + 1, pattern + 1, pattern_length - 1))
            return at;
    return nullptr;
}

// The value of the attribute after pattern (lower case, found ignoring case)
// in [text, end): from a '"' to the next '"' (or end), else up to a space,
// ';', '"', CR, LF or NUL. False when the pattern is absent.
bool attribute_value(const char* text, const char* end, const char* pattern, const char*& value, size_t& length) {
    const char* found = find_nocase(text, end, pattern, strlen(pattern));
    if (!found)
        return false;
    const char* start = found + strlen(pattern);
    const char* stop = start;
    if (start < end && *start == '"') {
        ++start;
        const char* quote = static_cast<const char*>(memchr(start, '"', end - start));
        stop = quote ? quote : end;
    } else {
        while (stop < end && !strchr(" ;\"\r\n", *stop) && *stop)
            ++stop;
    }
    value = start;
    length = stop - start;
    return true;
}

// The LF that ends the header block starting at begin: leading CR and LF
// (the end of the boundary line) are passed over; then a LF met on a line
// that held only CRs since the previous LF ends the block. Null when end
// comes first.
const char* header_block_end(const char* begin, const char* end) {
    const char* at = begin;
    while (at < end && (*at == '\r' || *at == '\n'))
        ++at;
    bool line_ended = false;
    for (; at < end; ++at) {
        if (*at == '\n') {
            if (line_ended)
                return at;
            line_ended = true;
        } else if (*at != '\r') {
            line_ended = false;
        }
    }
    return nullptr;
}

// The end of a part's data before the next boundary: the boundary's "--"
// and the line break before it are not data. The break is CR LF when the
// part's own boundary line ended so, else LF alone, so that LF-only bodies
// lose no byte (not even a CR that ends the data).
const char* data_end(const char* data, const char* boundary, bool crlf_lines) {
    const char* end = boundary;
    if (end - data >= 2 && end[-1] == '-' && end[-2] == '-')
        end -= 2;
    if (crlf_lines && end - data >= 2 && end[-2] == '\r' && end[-1] == '\n')
        return end - 2;
    if (end > data && end[-1] == '\n')
        --end;
    return end;
}

const char form_data_disposition[] = "content-disposition: form-data";

}  // namespace

void read_multipart(const char* content_type, const char* body, size_t length, Multipart_receiver& receiver) {
    const char* type_end = content_type + strlen(content_type);
    const char* boundary_text;
    size_t boundary_length;
    if (!attribute_value(content_type, type_end, "boundary=", boundary_text, boundary_length))
        throw Exception(nullptr, nullptr, "VForm::ParseMimeInput no boundary attribute of Content-Type");
    if (!boundary_length)
        return;
    char* boundary = safe_malloc_text(boundary_length + 1);
    for (size_t at = 0; at < boundary_length; ++at)
        boundary[at] = static_cast<char>(lower(boundary_text[at]));
    boundary[boundary_length] = '\0';

    const char* end = body + length;
    const char* cursor = body;
    while (const char* found = find_nocase(cursor, end, boundary, boundary_length)) {
        const char* part_begin = found + boundary_length;
        const char* next = find_nocase(part_begin, end, boundary, boundary_length);
        if (!next)
            return;
        cursor = next;
        const char* headers_end = header_block_end(part_begin, end);
        if (!headers_end)
            return;
        // A blank line only after the next boundary: this part has no data
        // of its own and its "header block" would take in the next part.
        if (headers_end >= next)
            continue;
        if (!find_nocase(part_begin, headers_end, form_data_disposition, sizeof form_data_disposition - 1))
            continue;
        Multipart_part part = {};
        if (!attribute_value(part_begin, headers_end, " name=", part.name, part.name_length))
            continue;
        if (!attribute_value(part_begin, headers_end, " filename=", part.file_name, part.file_name_length))
            part.file_name = nullptr;
        part.data = headers_end + 1;
        bool crlf_lines = next - part_begin >= 2 && part_begin[0] == '\r' && part_begin[1] == '\n';
        part.data_length = data_end(part.data, next, crlf_lines) - part.data;
        receiver.part(part);
    }
}
