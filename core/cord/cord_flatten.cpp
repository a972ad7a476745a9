// Flattening: ropes turned into one NUL-terminated text for callers that need
// a C string.
#include "core/cord/cord_internal.h"

char* CORD_to_char_star(CORD x, size_t len) {
    if (len == 0)
        len = CORD_len(x);
    char* text = cord_alloc_text(len + 1);
    CORD_fill_buf(x, 0, len, text);
    text[len] = 0;
    return text;
}

const char* CORD_to_const_char_star(CORD x, size_t len) {
    if (!x)
        return "";
    if (!CORD_is_node(x))
        return x;
    return CORD_to_char_star(x, len);
}
