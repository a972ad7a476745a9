// Rebalancing of ropes. The leaves of a rope are gathered, left to right, into
// a forest of 48 slots, slot i holding a piece whose length is at least
// CORD_min_len[i]; pieces that are already balanced enough go in whole. The
// forest is then concatenated back from its shortest slots up.
#include "core/cord/cord_internal.h"

size_t CORD_min_len[CORD_MAX_DEPTH];

namespace {

bool min_len_filled = false;

// 1, 2, then each entry the sum of the two before it; a sum that would wrap
// keeps the previous entry.
void fill_min_len() {
    CORD_min_len[0] = 1;
    CORD_min_len[1] = 2;
    for (int i = 2; i < CORD_MAX_DEPTH; i++) {
        size_t sum = CORD_min_len[i - 1] + CORD_min_len[i - 2];
        CORD_min_len[i] = sum < CORD_min_len[i - 1] ? CORD_min_len[i - 1] : sum;
    }
    min_len_filled = true;
}

struct Forest_slot {
    CORD c;
    size_t len;
};

struct Forest {
    Forest_slot slots[CORD_MAX_DEPTH];
};

// Empties the slots up to the first one whose minimum length exceeds len,
// the largest slot a rope of len characters can reach.
void init_forest(Forest& forest, size_t len) {
    for (int i = 0; i < CORD_MAX_DEPTH; i++) {
        forest.slots[i].c = nullptr;
        forest.slots[i].len = 0;
        if (CORD_min_len[i] > len)
            return;
    }
    cord_internal_error("Cord too long");
}

// Puts the content of slot i in front of sum and empties the slot.
void take_slot(Forest& forest, int i, CORD& sum, size_t& sum_len) {
    Forest_slot& slot = forest.slots[i];
    if (!slot.c)
        return;
    sum = CORD_cat(slot.c, sum);
    sum_len += slot.len;
    slot.c = nullptr;
}

// Adds a piece of len characters, the next to the right of everything in the
// forest: the shorter slots are joined in front of it, then it climbs while
// the joined length reaches the minimum of the slot it stands in.
void add_to_forest(Forest& forest, CORD piece, size_t len) {
    int i = 0;
    CORD sum = nullptr;
    size_t sum_len = 0;
    while (len > CORD_min_len[i + 1]) {
        take_slot(forest, i, sum, sum_len);
        i++;
    }
    sum = CORD_cat(sum, piece);
    sum_len += len;
    while (sum_len >= CORD_min_len[i]) {
        take_slot(forest, i, sum, sum_len);
        i++;
    }
    i--;
    forest.slots[i].c = sum;
    forest.slots[i].len = sum_len;
}

// Inserts x (len characters): flat text, function nodes and balanced enough
// concatenations whole, other concatenations child by child.
void insert_into_forest(Forest& forest, CORD x, size_t len) {
    if (CORD_is_concatenation(x)) {
        const CORD_concatenation_node* node = CORD_as_concatenation(x);
        if (!(node->depth < CORD_MAX_DEPTH && len >= CORD_min_len[node->depth])) {
            size_t left_len = CORD_left_len(node);
            insert_into_forest(forest, node->left, left_len);
            insert_into_forest(forest, node->right, len - left_len);
            return;
        }
    }
    add_to_forest(forest, x, len);
}

// The forest's pieces joined, shortest slots rightmost, until len characters
// are gathered.
CORD concat_forest(Forest& forest, size_t len) {
    CORD sum = nullptr;
    size_t sum_len = 0;
    for (int i = 0; sum_len != len; i++)
        take_slot(forest, i, sum, sum_len);
    return sum;
}

} // namespace

CORD CORD_balance(CORD x) {
    if (!CORD_is_node(x))
        return x;
    if (!min_len_filled)
        fill_min_len();
    size_t len = CORD_node_len(x);
    Forest forest;
    init_forest(forest, len);
    insert_into_forest(forest, x, len);
    return concat_forest(forest, len);
}
