// The out-of-memory report and the text copy of the memory functions.
#include "core/memory.h"

#include <cstring>

#include "engine/front_end.h"

void report_out_of_memory(const char* verb, size_t size) {
    // The heap may be exhausted: front_die formats into stack buffers only.
    front_die(nullptr, "out of memory: failed to %s %u bytes. heap_used=%u, heap_free=%u, bytes_since_gc=%u, total_bytes=%u",
              verb, static_cast<unsigned>(size), static_cast<unsigned>(GC_get_heap_size()),
              static_cast<unsigned>(GC_get_free_bytes()), static_cast<unsigned>(GC_get_bytes_since_gc()),
              static_cast<unsigned>(GC_get_total_bytes()));
}

char* safe_strdup(const char* text, size_t length) {
    if (length == 0)
        length = strlen(text);
    char* copy = static_cast<char*>(GC_MALLOC_ATOMIC(length + 1));
    if (!copy)
        report_out_of_memory("allocate clean", length + 1);
    memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}
