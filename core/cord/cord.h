// CORD: the immutable rope on which all text of the interpreter rests. A rope
// is the null pointer (empty), flat NUL-terminated text, or a node
// (concatenation, computed run, substring window); pieces are shared freely
// and nothing is freed explicitly. Nodes come from pointer-holding collected
// memory, text from pointer-free memory.
//
// Lengths and indexes are 64-bit unsigned. A "known length" argument of 0 lets
// the library compute the length itself. Internal errors (broken
// preconditions) print a message to stderr and abort; out of memory calls
// CORD_oom_fn when set, else prints "Out of memory" and aborts.
#ifndef ZORVEL_CORE_CORD_CORD_H
#define ZORVEL_CORE_CORD_CORD_H

#include <cstddef>
#include <cstdint>

#include "core/cord/cord_nodes.h"

inline constexpr CORD CORD_EMPTY = nullptr;

// Result of the searches when nothing is found: all bits set.
inline constexpr size_t CORD_NOT_FOUND = SIZE_MAX;

// Out-of-memory hook, called without arguments; null by default.
extern void (*CORD_oom_fn)();

// ---------------------------------------------------------------------------
// Construction (core/cord/cord_build.cpp, cord_substr.cpp, cord_balance.cpp,
// cord_flatten.cpp)

// 0 for empty, strlen for flat text, the length field of a node.
size_t CORD_len(CORD x);

// x followed by y.
CORD CORD_cat(CORD x, CORD y);
// x followed by the non-empty text y of length leny (strlen(y) == leny); y
// may be linked without copying, so it must never change afterwards.
CORD CORD_cat_char_star(CORD x, const char* y, size_t leny);
// As CORD_cat_char_star, but an unprotected top concatenation of x whose flat
// right leaf can take y (at most 15 characters, merged leaf at most 31) is
// changed in place and returned.
CORD CORD_cat_char_star_in_place(CORD x, const char* y, size_t leny);
// x followed by y; when y becomes the whole result it is protected first.
CORD CORD_cat_protecting(CORD x, CORD y);
// Marks an unprotected concatenation as shared; anything else is untouched.
void CORD_protect(CORD x);
// x followed by the character c (NUL included).
CORD CORD_cat_char(CORD x, char c);

// A rope of n characters computed by fn; flat when n <= 31 and none is NUL.
CORD CORD_from_fn(CORD_fn fn, void* client_data, size_t n);
// n copies of c; lengths 1 to 15 of a non-NUL c are shared cached texts.
CORD CORD_repeat_char(char c, size_t n);
// The n characters of x from i, clipped at its end; empty when i >= length
// or n == 0. xlen is x's length or 0.
CORD CORD_substr(CORD x, size_t i, size_t n, size_t xlen);
// The same text as a balanced rope.
CORD CORD_balance(CORD x);

// A fresh NUL-terminated copy of the first len characters of x (0: all).
char* CORD_to_char_star(CORD x, size_t len);
// NUL-terminated text of x: x itself when flat, a static "" when empty, else
// a fresh copy. The result must not be changed.
const char* CORD_to_const_char_star(CORD x, size_t len);

// Character functions of the library's own nodes. A node with
// CORD_char_run_fn is a run of the character held as its client data; the
// access functions read the window of a substring node (client data a
// CORD_substr_args) over flat text and over a function node.
char CORD_char_run_fn(size_t i, void* client_data);
char CORD_index_access_fn(size_t i, void* client_data);
char CORD_apply_access_fn(size_t i, void* client_data);

// Minimum lengths of balanced ropes by depth, filled on the first rebalance:
// 1, 2, then sums of the two before.
extern size_t CORD_min_len[CORD_MAX_DEPTH];
// Longest rope that rebalancing accepts (one less than CORD_min_len[47]).
inline constexpr size_t CORD_MAX_LEN = 7778742048u;
// Whether a rope of xlen characters may be extended by ylen more without
// passing CORD_MAX_LEN; callers that take lengths from outside test this
// before appending, since rebalancing a longer rope aborts ("Cord too long").
inline bool CORD_len_fits(size_t xlen, size_t ylen) { return ylen <= CORD_MAX_LEN && xlen <= CORD_MAX_LEN - ylen; }

// ---------------------------------------------------------------------------
// Cursors (core/cord/cord_pos.cpp)

inline constexpr int CORD_FUNCTION_BUF_SIZE = 32;
inline constexpr int32_t CORD_POS_INVALID = 0x55555555;

// One step of a cursor's path: a rope on the way down and the rope index of
// its first character.
struct CORD_pos_path_entry {
    CORD pe_cord;
    size_t pe_start_pos;
};

// A cursor on one rope, a plain value on the caller's stack. path[0] is the
// whole rope; path[path_len] is the leaf holding the position. The window
// [cur_start, cur_end) is readable directly at cur_leaf (cur_end 0: nothing
// buffered for a function leaf).
struct CORD_pos {
    size_t cur_pos;
    int32_t path_len;
    const char* cur_leaf;
    size_t cur_start;
    size_t cur_end;
    CORD_pos_path_entry path[CORD_MAX_DEPTH + 1];
    char function_buf[CORD_FUNCTION_BUF_SIZE];
};

// Places cur on index i of x; invalid when x is empty or i >= length(x).
void CORD_set_pos(CORD_pos& cur, CORD x, size_t i);
// The character under a valid cursor.
char CORD_pos_fetch(const CORD_pos& cur);
// One character forward; invalid after the last character.
void CORD_next(CORD_pos& cur);
// One character back; invalid when moved back from index 0.
void CORD_prev(CORD_pos& cur);

inline bool CORD_pos_valid(const CORD_pos& cur) { return cur.path_len != CORD_POS_INVALID; }
inline size_t CORD_pos_to_index(const CORD_pos& cur) { return cur.cur_pos; }
inline CORD CORD_pos_to_cord(const CORD_pos& cur) { return cur.path[0].pe_cord; }
// Characters readable at CORD_pos_cur_char_addr; 0 or less: none.
inline long CORD_pos_chars_left(const CORD_pos& cur) { return static_cast<long>(cur.cur_end - cur.cur_pos); }
inline const char* CORD_pos_cur_char_addr(const CORD_pos& cur) { return cur.cur_leaf + (cur.cur_pos - cur.cur_start); }
// Skips n >= 1 characters that all lie in the window.
inline void CORD_pos_advance(CORD_pos& cur, size_t n) {
    cur.cur_pos += n - 1;
    CORD_next(cur);
}

// The character at index i of x; i must be below the length ("bad index?").
char CORD_fetch(CORD x, size_t i);

// ---------------------------------------------------------------------------
// Iteration (core/cord/cord_iter.cpp)

// Per character; a non-zero result stops the iteration and is returned.
typedef int (*CORD_iter_fn)(char c, void* client_data);
// Per flat piece: the rest of a flat leaf as NUL-terminated text.
typedef int (*CORD_batched_iter_fn)(const char* s, void* client_data);
// Per run of count equal characters c.
typedef int (*CORD_block_iter_fn)(char c, size_t count, void* client_data);

// Calls f1 for each character of x from i, or f2 (when given) once for each
// flat leaf's text from the current index; 0 when every call returned 0,
// else the first non-zero result. i must lie below the length.
int CORD_iter5(CORD x, size_t i, CORD_iter_fn f1, CORD_batched_iter_fn f2, void* client_data);
// Calls f for each run of equal characters from i, run by run within each
// leaf (neighbouring leaves of one character give two calls). Serves ropes of
// flat text, CORD_repeat_char runs and substrings of those.
int CORD_block_iter(CORD x, size_t i, CORD_block_iter_fn f, void* client_data);
// Copies the n characters of x from i into buf (no NUL added).
void CORD_fill_buf(CORD x, size_t i, size_t n, char* buf);

// ---------------------------------------------------------------------------
// Comparison and search (core/cord/cord_compare.cpp, cord_search.cpp)

// Negative, 0 or positive as x sorts before, equal to or after y, comparing
// unsigned bytes. Only the sign is meaningful.
int CORD_cmp(CORD x, CORD y);
// The same for the n characters of x from xi and of y from yi; a side that
// ends first sorts lower.
int CORD_ncmp(CORD x, size_t xi, CORD y, size_t yi, size_t n);
// The smallest index >= start at which s occurs in x (xlen: x's length,
// required), start itself for an empty s, else CORD_NOT_FOUND.
size_t CORD_str(CORD x, size_t start, CORD s, size_t xlen);
// The smallest index >= i holding c, or CORD_NOT_FOUND; i must lie below the
// length. NUL is found only where a function leaf computes it.
size_t CORD_chr(CORD x, size_t i, char c);
// The largest index <= i holding c, or CORD_NOT_FOUND (also when i is not
// below the length).
size_t CORD_rchr(CORD x, size_t i, char c);

// ---------------------------------------------------------------------------
// Extensible buffer (core/cord/cord_ec.cpp): builds a rope from single
// characters in flat pieces of up to 128. A stack value; never copy one that
// is in use, since it points into itself.

inline constexpr int CORD_EC_BUF_SIZE = 128;

struct CORD_ec {
    CORD ec_cord;
    char* ec_bufptr;
    char ec_buf[CORD_EC_BUF_SIZE + 1];
};

// Empty rope, empty buffer.
void CORD_ec_init(CORD_ec& e);
// Appends the buffered characters to the rope and empties the buffer.
void CORD_ec_flush_buf(CORD_ec& e);
// Flushes, then appends the rope s.
void CORD_ec_append_cord(CORD_ec& e, CORD s);
// Flushes, then returns the rope built.
CORD CORD_ec_to_cord(CORD_ec& e);
// Appends the character c (never NUL).
inline void CORD_ec_append(CORD_ec& e, char c) {
    if (e.ec_bufptr == e.ec_buf + CORD_EC_BUF_SIZE)
        CORD_ec_flush_buf(e);
    *e.ec_bufptr++ = c;
}

#endif
