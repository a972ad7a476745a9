// Concatenation of ropes: plain joins, text appends that merge short pieces
// into flat leaves, the in-place append that grows the flat right leaf of an
// unprotected top node, and protection, which makes a concatenation safe to
// share between two owners.
#include "core/cord/cord_internal.h"

#include <algorithm>
#include <cstring>

namespace {

// A new flat text holding a (alen characters) followed by b (blen).
char* join_flat(const char* a, size_t alen, const char* b, size_t blen) {
    char* text = cord_alloc_text(alen + blen + 1);
    memcpy(text, a, alen);
    memcpy(text + alen, b, blen);
    text[alen + blen] = 0;
    return text;
}

CORD_concatenation_node* writable(CORD x) {
    return const_cast<CORD_concatenation_node*>(CORD_as_concatenation(x));
}

// The length of a concatenation's flat right leaf, or some length above 31
// when the leaf is longer. When the left length is known without a walk it
// gives the leaf's length by subtraction; else only whether the leaf is at
// most 31 long matters, and strnlen spares the walk of a long right text.
size_t flat_right_len(const CORD_concatenation_node* node) {
    if (node->left_len || CORD_is_node(node->left))
        return node->len - CORD_left_len(node);
    return strnlen(node->right, CORD_FLAT_LIMIT + 1);
}

// x (non-empty) followed by the node y as a new concatenation, rebalanced
// when it reaches the maximum depth.
CORD link_node(CORD x, CORD y) {
    return cord_balance_if_deep(cord_new_concatenation(x, CORD_len(x), y, CORD_node_len(y)));
}

// x followed by the flat text y of length leny. When x is a concatenation
// with a flat right leaf short enough to take y, the leaf is merged with y;
// in_place then lets an unprotected x itself take the merged leaf.
CORD append_text(CORD x, const char* y, size_t leny, bool in_place) {
    if (!x)
        return y;
    if (!y)
        cord_internal_error("CORD_cat_char_star(,y,) y==0");
    if (!*y)
        cord_internal_error("CORD_cat_char_star(,y,) y==\"\"");
    if (!leny)
        cord_internal_error("CORD_cat_char_star(,y,) leny==0");
    if (!CORD_is_node(x)) {
        size_t lenx = strlen(x);
        if (lenx + leny <= CORD_FLAT_LIMIT)
            return join_flat(x, lenx, y, leny);
        return cord_from_node(cord_new_concatenation(x, lenx, y, leny));
    }
    if (leny <= CORD_IN_PLACE_LIMIT && CORD_is_concatenation(x)) {
        const CORD_concatenation_node* node = CORD_as_concatenation(x);
        if (!CORD_is_node(node->right)) {
            size_t right_len = flat_right_len(node);
            if (right_len + leny <= CORD_FLAT_LIMIT) {
                char* merged = join_flat(node->right, right_len, y, leny);
                if (in_place && node->header == CORD_CONCAT_HDR) {
                    CORD_concatenation_node* target = writable(x);
                    target->right = merged;
                    target->len += leny;
                    return x;
                }
                CORD_concatenation_node* result =
                    cord_new_concatenation(node->left, node->len - right_len, merged, right_len + leny);
                return cord_balance_if_deep(result);
            }
        }
    }
    return cord_balance_if_deep(cord_new_concatenation(x, CORD_node_len(x), y, leny));
}

} // namespace

CORD_concatenation_node* cord_new_concatenation(CORD left, size_t left_len, CORD right, size_t right_len) {
    auto* node = static_cast<CORD_concatenation_node*>(cord_alloc_node(sizeof(CORD_concatenation_node)));
    node->null = 0;
    node->header = CORD_CONCAT_HDR;
    node->depth = static_cast<signed char>(1 + std::max(CORD_depth(left), CORD_depth(right)));
    node->left_len = left_len <= CORD_LEFT_LEN_LIMIT ? static_cast<unsigned char>(left_len) : 0;
    node->len = left_len + right_len;
    node->left = left;
    node->right = right;
    return node;
}

CORD cord_balance_if_deep(CORD_concatenation_node* node) {
    CORD result = cord_from_node(node);
    if (node->depth >= CORD_MAX_DEPTH)
        return CORD_balance(result);
    return result;
}

size_t CORD_len(CORD x) {
    if (!x)
        return 0;
    if (CORD_is_node(x))
        return CORD_node_len(x);
    return strlen(x);
}

CORD CORD_cat(CORD x, CORD y) {
    if (!x)
        return y;
    if (!y)
        return x;
    if (!CORD_is_node(y))
        return CORD_cat_char_star(x, y, strlen(y));
    return link_node(x, y);
}

CORD CORD_cat_char_star(CORD x, const char* y, size_t leny) { return append_text(x, y, leny, false); }

CORD CORD_cat_char_star_in_place(CORD x, const char* y, size_t leny) { return append_text(x, y, leny, true); }

void CORD_protect(CORD x) {
    if (CORD_is_node(x) && x[1] == CORD_CONCAT_HDR)
        writable(x)->header = CORD_PROTECTED_CONCAT_HDR;
}

CORD CORD_cat_protecting(CORD x, CORD y) {
    if (!x) {
        CORD_protect(y);
        return y;
    }
    if (!y)
        return x;
    if (!CORD_is_node(y))
        return CORD_cat_char_star_in_place(x, y, strlen(y));
    return link_node(x, y);
}

CORD CORD_cat_char(CORD x, char c) {
    if (c == 0)
        return CORD_cat(x, CORD_repeat_char(0, 1));
    char* text = cord_alloc_text(2);
    text[0] = c;
    text[1] = 0;
    return CORD_cat_char_star(x, text, 1);
}
