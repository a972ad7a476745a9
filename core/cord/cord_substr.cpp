// Substrings of ropes. Short windows of flat text and of computed leaves are
// copied into flat text; longer ones cost one substring node reading the
// window through an access function. Whole children of a concatenation that
// the window covers are reused, never copied.
#include "core/cord/cord_internal.h"

#include <cstring>

namespace {

// A substring node of n characters over rope (flat text or a function node
// that is not itself a substring node) from index start, read with fn.
CORD new_substring_node(CORD rope, size_t start, size_t n, CORD_fn fn) {
    auto* args = static_cast<CORD_substr_args*>(cord_alloc_node(sizeof(CORD_substr_args)));
    args->sa_cord = rope;
    args->sa_index = start;
    CORD result = CORD_from_fn(fn, args, n);
    const_cast<CORD_function_node*>(CORD_as_function(result))->header = CORD_SUBSTR_HDR;
    return result;
}

CORD substr_flat(CORD x, size_t i, size_t n) {
    if (n > CORD_SUBSTR_LIMIT)
        return new_substring_node(x, i, n, CORD_index_access_fn);
    char* text = cord_alloc_text(n + 1);
    memcpy(text, x + i, n);
    text[n] = 0;
    return text;
}

// A window of a function node: a substring node when long, else the
// characters computed into flat text unless one of them is NUL.
CORD substr_function(CORD x, size_t i, size_t n) {
    const CORD_function_node* node = CORD_as_function(x);
    if (n > CORD_SUBSTR_LIMIT) {
        if (node->header == CORD_SUBSTR_HDR) {
            const auto* args = static_cast<const CORD_substr_args*>(node->client_data);
            return new_substring_node(args->sa_cord, args->sa_index + i, n, node->fn);
        }
        return new_substring_node(x, i, n, CORD_apply_access_fn);
    }
    char* text = cord_alloc_text(n + 1);
    for (size_t k = 0; k < n; k++) {
        text[k] = node->fn(i + k, node->client_data);
        if (text[k] == 0)
            return new_substring_node(x, i, n, CORD_apply_access_fn);
    }
    text[n] = 0;
    return text;
}

// The n characters of x from i, with 0 < n and i + n <= length(x).
CORD substr_checked(CORD x, size_t i, size_t n) {
    if (!CORD_is_node(x))
        return substr_flat(x, i, n);
    if (!CORD_is_concatenation(x))
        return substr_function(x, i, n);
    const CORD_concatenation_node* node = CORD_as_concatenation(x);
    size_t left_len = CORD_left_len(node);
    size_t right_len = node->len - left_len;
    if (i >= left_len) {
        if (n == right_len)
            return node->right;
        return substr_checked(node->right, i - left_len, n);
    }
    if (i + n <= left_len) {
        if (n == left_len)
            return node->left;
        return substr_checked(node->left, i, n);
    }
    CORD left_part = i == 0 ? node->left : substr_checked(node->left, i, left_len - i);
    CORD right_part = i + n == node->len ? node->right : substr_checked(node->right, 0, n - (left_len - i));
    return CORD_cat(left_part, right_part);
}

} // namespace

char CORD_index_access_fn(size_t i, void* client_data) {
    const auto* args = static_cast<const CORD_substr_args*>(client_data);
    return args->sa_cord[args->sa_index + i];
}

char CORD_apply_access_fn(size_t i, void* client_data) {
    const auto* args = static_cast<const CORD_substr_args*>(client_data);
    const CORD_function_node* node = CORD_as_function(args->sa_cord);
    return node->fn(args->sa_index + i, node->client_data);
}

CORD CORD_substr(CORD x, size_t i, size_t n, size_t xlen) {
    if (xlen == 0)
        xlen = CORD_len(x);
    if (i >= xlen || n == 0)
        return nullptr;
    if (n > xlen - i)
        n = xlen - i;
    return substr_checked(x, i, n);
}
