// Searches in ropes: for a rope inside another (CORD_str, which rejects most
// candidate positions with one compare of up to 8 characters packed into a
// 64-bit value), and for one character forward (CORD_chr) and back
// (CORD_rchr).
#include "core/cord/cord_internal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

inline constexpr size_t WINDOW_CHARS = 8;

uint64_t shift_in(uint64_t window, char c) { return window << 8 | static_cast<unsigned char>(c); }

// State of CORD_chr: the index reached and the character looked for.
struct Chr_state {
    size_t index;
    char target;
};

int chr_char(char c, void* client_data) {
    auto* state = static_cast<Chr_state*>(client_data);
    if (c == state->target)
        return 1;
    state->index++;
    return 0;
}

// Flat text holds no NUL, so a NUL search passes whole pieces.
int chr_piece(const char* s, void* client_data) {
    auto* state = static_cast<Chr_state*>(client_data);
    const char* found = state->target ? strchr(s, state->target) : nullptr;
    if (found) {
        state->index += found - s;
        return 1;
    }
    state->index += strlen(s);
    return 0;
}

} // namespace

size_t CORD_str(CORD x, size_t start, CORD s, size_t xlen) {
    if (!s)
        return start;
    size_t slen = CORD_len(s);
    if (start > xlen || xlen - start < slen)
        return CORD_NOT_FOUND;
    // Flat text with a flat pattern, the usual case: the C library's search.
    if (CORD_is_flat(x) && CORD_is_flat(s)) {
        const void* found = memmem(x + start, xlen - start, s, slen);
        return found ? static_cast<size_t>(static_cast<const char*>(found) - x) : CORD_NOT_FOUND;
    }
    size_t k = std::min(slen, WINDOW_CHARS);
    char s_first[WINDOW_CHARS];
    CORD_fill_buf(s, 0, k, s_first);
    uint64_t mask = k == WINDOW_CHARS ? ~uint64_t(0) : (uint64_t(1) << (8 * k)) - 1;
    uint64_t s_window = 0;
    uint64_t x_window = 0;
    CORD_pos x_pos;
    CORD_set_pos(x_pos, x, start);
    for (size_t j = 0; j < k; j++) {
        s_window = shift_in(s_window, s_first[j]);
        x_window = shift_in(x_window, CORD_pos_fetch(x_pos));
        CORD_next(x_pos);
    }
    for (size_t match = start;; match++) {
        if ((x_window & mask) == s_window && (slen == k || CORD_ncmp(x, match + k, s, k, slen - k) == 0))
            return match;
        if (match == xlen - slen)
            return CORD_NOT_FOUND;
        x_window = shift_in(x_window, CORD_pos_fetch(x_pos));
        CORD_next(x_pos);
    }
}

size_t CORD_chr(CORD x, size_t i, char c) {
    Chr_state state = {i, c};
    if (CORD_iter5(x, i, chr_char, chr_piece, &state))
        return state.index;
    return CORD_NOT_FOUND;
}

size_t CORD_rchr(CORD x, size_t i, char c) {
    CORD_pos cur;
    CORD_set_pos(cur, x, i);
    while (CORD_pos_valid(cur)) {
        if (CORD_pos_fetch(cur) == c)
            return CORD_pos_to_index(cur);
        CORD_prev(cur);
    }
    return CORD_NOT_FOUND;
}
