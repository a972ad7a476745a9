// Allocation and failure exits of the rope library. Nodes live in
// pointer-holding memory of the collected heap, flat text in pointer-free
// memory; nothing is freed explicitly.
#include "core/cord/cord_internal.h"

#include <cstdio>
#include <cstdlib>

#include <gc.h>

void (*CORD_oom_fn)() = nullptr;

void cord_internal_error(const char* message) {
    fprintf(stderr, "%s\n", message);
    abort();
}

void cord_out_of_memory() {
    if (CORD_oom_fn)
        CORD_oom_fn();
    cord_internal_error("Out of memory\n");
}

void* cord_alloc_node(size_t size) {
    void* result = GC_MALLOC(size);
    if (!result)
        cord_out_of_memory();
    return result;
}

char* cord_alloc_text(size_t size) {
    void* result = GC_MALLOC_ATOMIC(size);
    if (!result)
        cord_out_of_memory();
    return static_cast<char*>(result);
}
