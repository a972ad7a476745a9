// The out-of-memory report and the text copy of the memory functions.
#include "core/memory.h"

#include <cstring>

#include <gc/gc_inline.h>

#include "engine/front_end.h"

void report_out_of_memory(const char* verb, size_t size) {
    // The heap may be exhausted: front_die formats into stack buffers only.
    front_die(nullptr, "out of memory: failed to %s %u bytes. heap_used=%u, heap_free=%u, bytes_since_gc=%u, total_bytes=%u",
              verb, static_cast<unsigned>(size), static_cast<unsigned>(GC_get_heap_size()),
              static_cast<unsigned>(GC_get_free_bytes()), static_cast<unsigned>(GC_get_bytes_since_gc()),
              static_cast<unsigned>(GC_get_total_bytes()));
}

namespace small_blocks {

void* free_lists[2][list_count];
bool lists_on = false;

static_assert(granule == GC_GRANULE_BYTES, "the lists hold blocks of libgc's granules");

void* refill(Kind kind, size_t granules, const char* verb) {
    void*& head = free_lists[kind][granules];
    // The batch call takes the whole size of its blocks.
    GC_generic_malloc_many(granules * granule, kind == POINTER_FREE ? GC_I_PTRFREE : GC_I_NORMAL, &head);
    void* block = head;
    if (!block) {
        if (!verb)
            return nullptr;
        report_out_of_memory(verb, granules * granule - 1);
    }
    head = *static_cast<void**>(block);
    if (kind == POINTER_HOLDING)
        *static_cast<void**>(block) = nullptr;
    return block;
}

void forget_all() {
    for (auto& lists : free_lists)
        for (void*& head : lists)
            head = nullptr;
}

}  // namespace small_blocks

void zv_collection_off() {
    GC_disable();
    small_blocks::lists_on = true;
}

char* safe_strdup(const char* text, size_t length) {
    if (length == 0)
        length = strlen(text);
    char* copy = static_cast<char*>(safe_malloc_atomic(length + 1));
    memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}
