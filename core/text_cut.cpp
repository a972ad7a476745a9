// In-place text editing helpers.
#include "core/text_cut.h"

#include <cstring>

namespace {

bool is_squashed_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

char* cut_at(char* at) {
    if (!at)
        return nullptr;
    *at = 0;
    // When the cut falls on the last character this points at the terminating NUL: an empty rest,
    // not null.
    return at + 1;
}

}  // namespace

char* lsplit(char* text, char c) { return text ? cut_at(strchr(text, c)) : nullptr; }

char* rsplit(char* text, char c) { return text ? cut_at(strrchr(text, c)) : nullptr; }

char* lsplit_cursor(char** cursor, char c) {
    char* piece = *cursor;
    *cursor = lsplit(piece, c);
    return piece;
}

char* next_token(char** cursor, char c) {
    char* piece = lsplit_cursor(cursor, c);
    // For "a\n" the first call gives "a" and leaves the cursor on an empty rest; the second finds
    // that rest empty with no cursor left and ends the loop. An empty line in the middle still has
    // a cursor, so it is returned.
    if (!*cursor && piece && !*piece)
        return nullptr;
    return piece;
}

long strpos(const char* text, const char* pattern) {
    if (!text || !pattern)
        return -1;
    const char* found = strstr(text, pattern);
    return found ? static_cast<long>(found - text) : -1;
}

size_t squash_whitespace(char* buffer, char* end) {
    char* out = buffer;
    bool in_run = false;
    // Each byte read writes at most one, so out never passes at and no unread byte is overwritten.
    for (char* at = buffer; at < end; at++) {
        if (is_squashed_space(*at)) {
            if (!in_run)
                *out++ = ' ';
            in_run = true;
            continue;
        }
        in_run = false;
        *out++ = *at;
    }
    return static_cast<size_t>(out - buffer);
}

void fix_line_breaks(char* buffer, size_t* length) {
    if (!buffer)
        return;
    char* end = buffer + *length;
    char* at = static_cast<char*>(memchr(buffer, '\r', *length));
    if (!at) {
        *end = 0;
        return;
    }
    // Bytes before the first CR stay where they are.
    char* out = at;
    while (at < end) {
        if (*at != '\r') {
            *out++ = *at++;
            continue;
        }
        *out++ = '\n';
        at++;
        // The bound matters when CR is the last byte. "a\r\nb\rc" goes from 6 bytes to 5 as
        // "a\nb\nc".
        if (at < end && *at == '\n')
            at++;
    }
    *out = 0;
    *length = static_cast<size_t>(out - buffer);
}
