// Iteration over ropes without flattening them: per character or per flat
// piece (CORD_iter5, and CORD_fill_buf built on it), and per run of equal
// characters (CORD_block_iter), which is how language records are read.
#include "core/cord/cord_internal.h"

#include <cstring>

namespace {

// Internal error unless the flat text x has a character at index i.
void check_flat_start(CORD x, size_t i) {
    if (strnlen(x, i + 1) <= i)
        cord_internal_error("2nd arg to CORD_iter5 too big");
}

// Calls f for each maximal run of one character in the flat text s.
int flat_runs(const char* s, CORD_block_iter_fn f, void* client_data) {
    while (*s) {
        char c = *s;
        size_t count = 1;
        while (s[count] == c)
            count++;
        if (int result = f(c, count, client_data))
            return result;
        s += count;
    }
    return 0;
}

// The one run of a function node read from i: a CORD_repeat_char run, or a
// substring window over one. Other function nodes cannot occur in ropes this
// iterator serves.
int function_run(const CORD_function_node* node, size_t i, CORD_block_iter_fn f, void* client_data) {
    if (i >= node->len)
        return 0;
    if (node->fn == CORD_char_run_fn)
        return f(CORD_char_run_fn(0, node->client_data), node->len - i, client_data);
    if (node->fn == CORD_apply_access_fn) {
        const auto* args = static_cast<const CORD_substr_args*>(node->client_data);
        const CORD_function_node* under = CORD_as_function(args->sa_cord);
        if (under->fn != CORD_char_run_fn)
            cord_internal_error("CORD_block_iter:CORD_apply_access_fn:unknown_fn should not happen");
        return f(CORD_char_run_fn(0, under->client_data), node->len - i, client_data);
    }
    if (node->fn == CORD_index_access_fn)
        cord_internal_error("CORD_block_iter:CORD_index_access_fn should not happen");
    cord_internal_error("CORD_block_iter:unknown_fn should not happen");
}

// State of CORD_fill_buf: characters stored so far out of n.
struct Fill_state {
    char* buf;
    size_t count;
    size_t n;
};

int fill_char(char c, void* client_data) {
    auto* state = static_cast<Fill_state*>(client_data);
    state->buf[state->count++] = c;
    return state->count >= state->n;
}

int fill_piece(const char* s, void* client_data) {
    auto* state = static_cast<Fill_state*>(client_data);
    while (*s && state->count < state->n)
        state->buf[state->count++] = *s++;
    return state->count >= state->n;
}

} // namespace

int CORD_iter5(CORD x, size_t i, CORD_iter_fn f1, CORD_batched_iter_fn f2, void* client_data) {
    if (!x)
        return 0;
    if (!CORD_is_node(x)) {
        check_flat_start(x, i);
        if (f2)
            return f2(x + i, client_data);
        for (const char* p = x + i; *p; p++)
            if (int result = f1(*p, client_data))
                return result;
        return 0;
    }
    if (CORD_is_concatenation(x)) {
        const CORD_concatenation_node* node = CORD_as_concatenation(x);
        size_t left_len = CORD_left_len(node);
        if (i > 0 && i >= left_len)
            return CORD_iter5(node->right, i - left_len, f1, f2, client_data);
        if (int result = CORD_iter5(node->left, i, f1, f2, client_data))
            return result;
        return CORD_iter5(node->right, 0, f1, f2, client_data);
    }
    const CORD_function_node* node = CORD_as_function(x);
    for (size_t index = i; index < node->len; index++)
        if (int result = f1(node->fn(index, node->client_data), client_data))
            return result;
    return 0;
}

int CORD_block_iter(CORD x, size_t i, CORD_block_iter_fn f, void* client_data) {
    if (!x)
        return 0;
    if (!CORD_is_node(x)) {
        check_flat_start(x, i);
        return flat_runs(x + i, f, client_data);
    }
    if (CORD_is_concatenation(x)) {
        const CORD_concatenation_node* node = CORD_as_concatenation(x);
        size_t left_len = CORD_left_len(node);
        if (i > 0 && i >= left_len)
            return CORD_block_iter(node->right, i - left_len, f, client_data);
        if (int result = CORD_block_iter(node->left, i, f, client_data))
            return result;
        return CORD_block_iter(node->right, 0, f, client_data);
    }
    return function_run(CORD_as_function(x), i, f, client_data);
}

void CORD_fill_buf(CORD x, size_t i, size_t n, char* buf) {
    if (n == 0)
        return;
    Fill_state state = {buf, 0, n};
    CORD_iter5(x, i, fill_char, fill_piece, &state);
}
