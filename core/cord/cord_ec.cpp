// The extensible buffer: single characters are gathered in a 128-character
// buffer and appended to the rope as one flat piece at a time.
#include "core/cord/cord_internal.h"

#include <cstring>

void CORD_ec_init(CORD_ec& e) {
    e.ec_cord = nullptr;
    e.ec_bufptr = e.ec_buf;
}

void CORD_ec_flush_buf(CORD_ec& e) {
    size_t len = e.ec_bufptr - e.ec_buf;
    if (len == 0)
        return;
    char* text = cord_alloc_text(len + 1);
    memcpy(text, e.ec_buf, len);
    text[len] = 0;
    e.ec_cord = CORD_cat_char_star(e.ec_cord, text, len);
    e.ec_bufptr = e.ec_buf;
}

void CORD_ec_append_cord(CORD_ec& e, CORD s) {
    CORD_ec_flush_buf(e);
    e.ec_cord = CORD_cat(e.ec_cord, s);
}

CORD CORD_ec_to_cord(CORD_ec& e) {
    CORD_ec_flush_buf(e);
    return e.ec_cord;
}
