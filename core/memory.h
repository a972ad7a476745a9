// Memory of the interpreter: everything comes from libgc's collected heap.
// Pointer-holding memory (objects, records, arrays of pointers) and pointer-free
// memory (text, byte buffers) are allocated apart; a failed allocation never
// returns to the caller but ends the process through report_out_of_memory.
#ifndef ZORVEL_CORE_MEMORY_H
#define ZORVEL_CORE_MEMORY_H

#include <cstddef>

#include <gc.h>

// Ends the process with the out-of-memory report naming the kind of request
// (verb) and its size. Allocates nothing from the collected heap.
[[noreturn]] void report_out_of_memory(const char* verb, size_t size);

// Zero-filled pointer-holding memory; verb "allocate".
inline void* safe_malloc(size_t size) {
    void* result = GC_MALLOC(size);
    if (!result)
        report_out_of_memory("allocate", size);
    return result;
}

// Pointer-free memory, not cleared; verb "allocate clean".
inline void* safe_malloc_atomic(size_t size) {
    void* result = GC_MALLOC_ATOMIC(size);
    if (!result)
        report_out_of_memory("allocate clean", size);
    return result;
}

// Growth of a block, contents kept; verb "reallocate to" with the new size.
inline void* safe_realloc(void* block, size_t size) {
    void* result = GC_REALLOC(block, size);
    if (!result)
        report_out_of_memory("reallocate to", size);
    return result;
}

// A NUL-terminated copy of the first length bytes of text in pointer-free
// memory; length 0 copies the whole text.
char* safe_strdup(const char* text, size_t length = 0);

// Typed helpers for the common cases.
template <typename T> inline T* safe_malloc_array(size_t count) {
    return static_cast<T*>(safe_malloc(sizeof(T) * count));
}
inline char* safe_malloc_text(size_t size) { return static_cast<char*>(safe_malloc_atomic(size)); }

// Base of objects that live in the collected heap: new allocates
// pointer-holding memory, delete hands it back to the collector at once.
class ZV_Allocated {
public:
    static void* operator new(size_t size) { return safe_malloc(size); }
    static void* operator new[](size_t size) { return safe_malloc(size); }
    static void operator delete(void* block) { GC_FREE(block); }
    static void operator delete[](void* block) { GC_FREE(block); }
    // Placement form, for objects built inside memory the caller owns.
    static void* operator new(size_t, void* place) { return place; }
    static void operator delete(void*, void*) {}
};

#endif
