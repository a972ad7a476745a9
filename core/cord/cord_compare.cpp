// Comparison of ropes as unsigned bytes, whatever their shapes: two cursors
// walk both ropes, comparing whole stretches of their windows at a time. The
// order is the one strcmp gives for the flattened texts; NUL characters of
// computed leaves compare like any other byte.
#include "core/cord/cord_internal.h"

#include <algorithm>
#include <cstring>

namespace {

// Result of comparing two cursors of which at least one is invalid: the side
// that ran out sorts lower.
int compare_ends(const CORD_pos& x, const CORD_pos& y) {
    if (!CORD_pos_valid(x))
        return CORD_pos_valid(y) ? -1 : 0;
    return 1;
}

// Compares from the two cursors on, at most limit characters.
int compare_from(CORD_pos& x, CORD_pos& y, size_t limit) {
    size_t done = 0;
    while (done < limit) {
        if (!CORD_pos_valid(x) || !CORD_pos_valid(y))
            return compare_ends(x, y);
        long x_left = CORD_pos_chars_left(x);
        long y_left = CORD_pos_chars_left(y);
        if (x_left > 0 && y_left > 0) {
            size_t count = std::min({static_cast<size_t>(x_left), static_cast<size_t>(y_left), limit - done});
            if (int result = memcmp(CORD_pos_cur_char_addr(x), CORD_pos_cur_char_addr(y), count))
                return result;
            CORD_pos_advance(x, count);
            CORD_pos_advance(y, count);
            done += count;
            continue;
        }
        unsigned char x_char = static_cast<unsigned char>(CORD_pos_fetch(x));
        unsigned char y_char = static_cast<unsigned char>(CORD_pos_fetch(y));
        if (x_char != y_char)
            return x_char - y_char;
        CORD_next(x);
        CORD_next(y);
        done++;
    }
    return 0;
}

} // namespace

int CORD_cmp(CORD x, CORD y) {
    if (!y)
        return x ? 1 : 0;
    if (!x)
        return -1;
    if (x == y)
        return 0;
    if (!CORD_is_node(x) && !CORD_is_node(y))
        return strcmp(x, y);
    CORD_pos x_pos;
    CORD_pos y_pos;
    CORD_set_pos(x_pos, x, 0);
    CORD_set_pos(y_pos, y, 0);
    return compare_from(x_pos, y_pos, SIZE_MAX);
}

int CORD_ncmp(CORD x, size_t xi, CORD y, size_t yi, size_t n) {
    CORD_pos x_pos;
    CORD_pos y_pos;
    CORD_set_pos(x_pos, x, xi);
    CORD_set_pos(y_pos, y, yi);
    return compare_from(x_pos, y_pos, n);
}
