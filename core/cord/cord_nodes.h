// The representation of ropes: the empty rope is the null pointer, flat text
// is a NUL-terminated array whose first byte is not 0, and a node is a record
// whose first byte is 0 and whose second byte (the header) tells its kind.
// This header holds the node records, the header values, the limits that
// decide rope shapes, and the inline kind tests every part of the library
// shares. Users of ropes normally need only core/cord/cord.h.
#ifndef ZORVEL_CORE_CORD_CORD_NODES_H
#define ZORVEL_CORE_CORD_CORD_NODES_H

#include <cstddef>
#include <cstdint>
#include <cstring>

typedef const char* CORD;

static_assert(sizeof(size_t) == 8, "rope lengths and indexes are 64-bit");

// A character function: the character at index i (from 0) of a computed rope,
// given the client data stored with the node.
typedef char (*CORD_fn)(size_t i, void* client_data);

// Header values. Readers test bits: header & 1 is a concatenation (protected
// or not), header & 4 is a function node (a substring node is one too).
inline constexpr char CORD_CONCAT_HDR = 1;
inline constexpr char CORD_PROTECTED_CONCAT_HDR = 3;
inline constexpr char CORD_FN_HDR = 4;
inline constexpr char CORD_SUBSTR_HDR = 6;

// Limits that decide where leaves begin and end.
inline constexpr size_t CORD_FLAT_LIMIT = 31;         // results this short are copied flat
inline constexpr size_t CORD_IN_PLACE_LIMIT = 15;     // longest text merged into a right leaf
inline constexpr int CORD_MAX_DEPTH = 48;             // a concatenation this deep is rebalanced
inline constexpr size_t CORD_LEFT_LEN_LIMIT = 255;    // longest left length kept in a node
inline constexpr size_t CORD_SUBSTR_LIMIT = 310;      // longer substrings become substring nodes
inline constexpr size_t CORD_REPEAT_CACHE_LIMIT = 15; // repeats this short are shared flat texts

// Concatenation of two non-empty ropes. left_len is the left child's length
// when that is at most 255, else 0; len is always left + right length.
struct CORD_concatenation_node {
    char null;       // always 0
    char header;     // CORD_CONCAT_HDR or CORD_PROTECTED_CONCAT_HDR
    signed char depth;
    unsigned char left_len;
    size_t len;
    CORD left;
    CORD right;
};

// len characters computed by fn from the client data; depth is always 0.
struct CORD_function_node {
    char null;   // always 0
    char header; // CORD_FN_HDR or CORD_SUBSTR_HDR
    signed char depth;
    size_t len;
    CORD_fn fn;
    void* client_data;
};

// Client data of a substring node: the rope read (flat text or a function
// node) and the index of the window's first character in it.
struct CORD_substr_args {
    CORD sa_cord;
    size_t sa_index;
};

// Kind tests. A non-empty rope is either flat text or a node.
inline bool CORD_is_node(CORD x) { return x && x[0] == 0; }
inline bool CORD_is_flat(CORD x) { return x && x[0] != 0; }
inline bool CORD_is_concatenation(CORD x) { return CORD_is_node(x) && (x[1] & CORD_CONCAT_HDR); }
inline bool CORD_is_function(CORD x) { return CORD_is_node(x) && (x[1] & CORD_FN_HDR); }
inline bool CORD_is_substring(CORD x) { return CORD_is_node(x) && x[1] == CORD_SUBSTR_HDR; }

// Node access; the caller has tested the kind.
inline const CORD_concatenation_node* CORD_as_concatenation(CORD x) {
    return reinterpret_cast<const CORD_concatenation_node*>(x);
}
inline const CORD_function_node* CORD_as_function(CORD x) { return reinterpret_cast<const CORD_function_node*>(x); }

// Depth of a rope: the depth byte of a concatenation, 0 for anything else.
inline int CORD_depth(CORD x) { return CORD_is_concatenation(x) ? CORD_as_concatenation(x)->depth : 0; }

// Length of a node, whatever its kind.
inline size_t CORD_node_len(CORD x) {
    return x[1] & CORD_CONCAT_HDR ? CORD_as_concatenation(x)->len : CORD_as_function(x)->len;
}

// Length of a concatenation's left child: the left-length byte when set;
// else, for flat text on the left, total minus the right child's length
// (sparing a strlen of a long left text); else the left node's own length.
inline size_t CORD_left_len(const CORD_concatenation_node* node) {
    if (node->left_len)
        return node->left_len;
    if (!CORD_is_node(node->left)) {
        CORD right = node->right;
        return node->len - (CORD_is_node(right) ? CORD_node_len(right) : strlen(right));
    }
    return CORD_node_len(node->left);
}

#endif
