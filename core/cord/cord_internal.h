// What the parts of the rope library share and users of ropes never need:
// allocation with the library's out-of-memory path, the internal-error exit,
// and the building of nodes.
#ifndef ZORVEL_CORE_CORD_CORD_INTERNAL_H
#define ZORVEL_CORE_CORD_CORD_INTERNAL_H

#include <cstddef>

#include "core/cord/cord.h"

// A node as the rope it is.
inline CORD cord_from_node(const CORD_concatenation_node* node) { return reinterpret_cast<CORD>(node); }
inline CORD cord_from_node(const CORD_function_node* node) { return reinterpret_cast<CORD>(node); }

// Prints message with "%s\n" to stderr and aborts.
[[noreturn]] void cord_internal_error(const char* message);
// Calls CORD_oom_fn when set; when it is not set or returns, reports
// "Out of memory" as an internal error.
[[noreturn]] void cord_out_of_memory();

// Zero-filled pointer-holding memory for nodes and records.
void* cord_alloc_node(size_t size);
// Pointer-free memory for size characters of flat text (not cleared).
char* cord_alloc_text(size_t size);

// A new concatenation of the non-empty ropes left and right with lengths
// left_len and right_len: header 1, left-length byte, total length, depth one
// more than the deeper child. Not rebalanced.
CORD_concatenation_node* cord_new_concatenation(CORD left, size_t left_len, CORD right, size_t right_len);
// node itself, or its rebalanced form when it has reached the maximum depth.
CORD cord_balance_if_deep(CORD_concatenation_node* node);

// A new function node (header 4) of n > 0 characters.
CORD_function_node* cord_new_function_node(CORD_fn fn, void* client_data, size_t n);

#endif
