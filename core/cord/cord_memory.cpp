// Allocation and failure exits of the rope library. Nodes live in
// pointer-holding memory of the collected heap, flat text in pointer-free
// memory, both from the process's small-block lists while those serve;
// nothing is freed explicitly.
#include "core/cord/cord_internal.h"

#include <cstdio>
#include <cstdlib>

#include <gc.h>

#include "core/memory.h"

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

namespace {

// A block from the process's small-block lists while they serve, else from
// libgc; null when memory is exhausted.
void* allocate(small_blocks::Kind kind, size_t size) {
    if (small_blocks::lists_on && size < (small_blocks::list_count - 1) * small_blocks::granule)
        return small_blocks::take(kind, size, nullptr);
    return kind == small_blocks::POINTER_HOLDING ? GC_MALLOC(size) : GC_MALLOC_ATOMIC(size);
}

}  // namespace

void* cord_alloc_node(size_t size) {
    void* result = allocate(small_blocks::POINTER_HOLDING, size);
    if (!result)
        cord_out_of_memory();
    return result;
}

char* cord_alloc_text(size_t size) {
    void* result = allocate(small_blocks::POINTER_FREE, size);
    if (!result)
        cord_out_of_memory();
    return static_cast<char*>(result);
}
