// Computed ropes: function nodes, runs of one repeated character, and the
// cache that shares the flat texts of short runs for the life of the process.
#include "core/cord/cord_internal.h"

#include <cstdint>
#include <cstring>

namespace {

// Flat texts of 1 to 15 copies of each character, made on first use.
CORD repeat_cache[256][CORD_REPEAT_CACHE_LIMIT + 1];

void* char_as_client_data(char c) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<unsigned char>(c)));
}

// A new flat text of n copies of c.
CORD new_run_text(char c, size_t n) {
    char* text = cord_alloc_text(n + 1);
    memset(text, c, n);
    text[n] = 0;
    return text;
}

} // namespace

CORD_function_node* cord_new_function_node(CORD_fn fn, void* client_data, size_t n) {
    auto* node = static_cast<CORD_function_node*>(cord_alloc_node(sizeof(CORD_function_node)));
    node->null = 0;
    node->header = CORD_FN_HDR;
    node->depth = 0;
    node->len = n;
    node->fn = fn;
    node->client_data = client_data;
    return node;
}

char CORD_char_run_fn(size_t, void* client_data) {
    return static_cast<char>(reinterpret_cast<uintptr_t>(client_data));
}

CORD CORD_from_fn(CORD_fn fn, void* client_data, size_t n) {
    if (n == 0)
        return nullptr;
    if (n <= CORD_FLAT_LIMIT) {
        char chars[CORD_FLAT_LIMIT];
        size_t i = 0;
        for (; i < n; i++) {
            chars[i] = fn(i, client_data);
            if (chars[i] == 0)
                break;
        }
        if (i == n) {
            char* text = cord_alloc_text(n + 1);
            memcpy(text, chars, n);
            text[n] = 0;
            return text;
        }
    }
    return cord_from_node(cord_new_function_node(fn, client_data, n));
}

CORD CORD_repeat_char(char c, size_t n) {
    if (n == 0)
        return nullptr;
    if (c == 0)
        return cord_from_node(cord_new_function_node(CORD_char_run_fn, nullptr, n));
    if (n <= CORD_REPEAT_CACHE_LIMIT) {
        CORD& cached = repeat_cache[static_cast<unsigned char>(c)][n];
        if (!cached)
            cached = new_run_text(c, n);
        return cached;
    }
    return CORD_from_fn(CORD_char_run_fn, char_as_client_data(c), n);
}
