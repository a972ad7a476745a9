// Cursors: a path from the root of a rope down to the leaf holding the current
// position, with a window of directly readable characters (a flat leaf, or up
// to 32 characters of a function leaf computed ahead). Moving past a leaf
// climbs the path only as far as needed and descends again.
#include "core/cord/cord_internal.h"

#include <algorithm>

namespace {

void invalidate(CORD_pos& cur) { cur.path_len = CORD_POS_INVALID; }

// Descends from the last path entry to the leaf holding cur_pos, sets the
// window for that leaf, and invalidates the cursor when the position lies
// past the leaf's end. Each entry's length is carried down from its parent,
// so flat leaves are not measured with strlen on the way.
void descend(CORD_pos& cur, size_t entry_len) {
    CORD_pos_path_entry* entry = &cur.path[cur.path_len];
    CORD rope = entry->pe_cord;
    size_t start = entry->pe_start_pos;
    while (CORD_is_concatenation(rope)) {
        const CORD_concatenation_node* node = CORD_as_concatenation(rope);
        size_t left_len = CORD_left_len(node);
        if (cur.cur_pos < start + left_len) {
            rope = node->left;
            entry_len = left_len;
        } else {
            rope = node->right;
            start += left_len;
            entry_len -= left_len;
        }
        entry = &cur.path[++cur.path_len];
        entry->pe_cord = rope;
        entry->pe_start_pos = start;
    }
    cur.cur_start = start;
    if (CORD_is_node(rope)) {
        cur.cur_leaf = cur.function_buf;
        cur.cur_end = 0;
    } else {
        cur.cur_leaf = rope;
        cur.cur_end = start + entry_len;
    }
    if (cur.cur_pos >= start + entry_len)
        invalidate(cur);
}

// Length of the last path entry after climbing: a concatenation, since the
// cursor stood in one of its children.
size_t climbed_entry_len(const CORD_pos& cur) { return CORD_node_len(cur.path[cur.path_len].pe_cord); }

// Fills the function buffer with the characters of the function leaf from
// cur_pos, up to 32 of them or the leaf's end, and makes it the window.
void buffer_function_leaf(CORD_pos& cur, const CORD_function_node* node, size_t leaf_start) {
    size_t offset = cur.cur_pos - leaf_start;
    size_t count = std::min<size_t>(CORD_FUNCTION_BUF_SIZE, node->len - offset);
    for (size_t k = 0; k < count; k++)
        cur.function_buf[k] = node->fn(offset + k, node->client_data);
    cur.cur_leaf = cur.function_buf;
    cur.cur_start = cur.cur_pos;
    cur.cur_end = cur.cur_pos + count;
}

} // namespace

void CORD_set_pos(CORD_pos& cur, CORD x, size_t i) {
    cur.path[0].pe_cord = x;
    cur.path[0].pe_start_pos = 0;
    cur.cur_pos = i;
    if (!x) {
        invalidate(cur);
        return;
    }
    cur.path_len = 0;
    descend(cur, CORD_len(x));
}

char CORD_pos_fetch(const CORD_pos& cur) {
    if (cur.cur_start <= cur.cur_pos && cur.cur_pos < cur.cur_end)
        return cur.cur_leaf[cur.cur_pos - cur.cur_start];
    if (!CORD_pos_valid(cur))
        cord_internal_error("CORD_pos_fetch: bad leaf");
    const CORD_pos_path_entry& leaf = cur.path[cur.path_len];
    if (!CORD_is_function(leaf.pe_cord))
        cord_internal_error("CORD_pos_fetch: bad leaf");
    const CORD_function_node* node = CORD_as_function(leaf.pe_cord);
    return node->fn(cur.cur_pos - leaf.pe_start_pos, node->client_data);
}

void CORD_next(CORD_pos& cur) {
    if (!CORD_pos_valid(cur))
        return;
    size_t next = cur.cur_pos + 1;
    cur.cur_pos = next;
    if (next < cur.cur_end)
        return;
    const CORD_pos_path_entry& leaf = cur.path[cur.path_len];
    if (CORD_is_function(leaf.pe_cord)) {
        const CORD_function_node* node = CORD_as_function(leaf.pe_cord);
        if (next < leaf.pe_start_pos + node->len) {
            buffer_function_leaf(cur, node, leaf.pe_start_pos);
            return;
        }
    }
    // The leaf is used up: climb past the right children, then leave the
    // finished left child and descend into its right sibling.
    while (cur.path_len > 0 && cur.path[cur.path_len].pe_start_pos != cur.path[cur.path_len - 1].pe_start_pos)
        cur.path_len--;
    if (cur.path_len == 0) {
        invalidate(cur);
        return;
    }
    cur.path_len--;
    descend(cur, climbed_entry_len(cur));
}

void CORD_prev(CORD_pos& cur) {
    if (!CORD_pos_valid(cur))
        return;
    if (cur.cur_pos == 0) {
        invalidate(cur);
        return;
    }
    cur.cur_pos--;
    if (cur.cur_pos >= cur.path[cur.path_len].pe_start_pos) {
        // Still in the leaf; a function window ahead of the position no
        // longer covers it.
        if (cur.cur_pos < cur.cur_start)
            cur.cur_end = 0;
        return;
    }
    // Climb past the left children, then leave the right child that began
    // after the position and descend into its left sibling.
    while (cur.path_len > 0 && cur.path[cur.path_len].pe_start_pos == cur.path[cur.path_len - 1].pe_start_pos)
        cur.path_len--;
    cur.path_len--;
    descend(cur, climbed_entry_len(cur));
}

char CORD_fetch(CORD x, size_t i) {
    CORD_pos cur;
    CORD_set_pos(cur, x, i);
    if (!CORD_pos_valid(cur))
        cord_internal_error("bad index?");
    return CORD_pos_fetch(cur);
}
