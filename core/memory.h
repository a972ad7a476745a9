// Memory of the interpreter: everything comes from libgc's collected heap.
// Pointer-holding memory (objects, records, arrays of pointers) and pointer-free
// memory (text, byte buffers) are allocated apart; a failed allocation never
// returns to the caller but ends the process through report_out_of_memory.
#ifndef ZORVEL_CORE_MEMORY_H
#define ZORVEL_CORE_MEMORY_H

#include <cstddef>

#include <gc.h>

// Switches automatic collection off for the life of the process (a script
// may still ask for one full collection); from then on small blocks come
// from the process's own lists.
void zv_collection_off();

// Ends the process with the out-of-memory report naming the kind of request
// (verb) and its size. Allocates nothing from the collected heap.
[[noreturn]] void report_out_of_memory(const char* verb, size_t size);

// Small blocks come from free lists of this process, one per size in
// granules and kind, refilled a batch at a time by libgc. The process is
// single-threaded, so these lists spare every allocation the library's
// thread-local lookup and lock. A block holds at least one byte more than
// asked for, as libgc's own blocks do, so that a pointer just past the end
// still points into it.
namespace small_blocks {

enum Kind { POINTER_FREE = 0, POINTER_HOLDING = 1 };
inline constexpr size_t granule = 16;
inline constexpr size_t list_count = 25;

extern void* free_lists[2][list_count];
// The lists serve only while collection is off: pointer-free blocks do not
// hold their list's links for the collector, and a collection while the
// process starts would have to find the lists among its roots.
extern bool lists_on;

// Takes a new batch of blocks of granules granules for the list of kind
// and gives its first block; verb names the request for the out-of-memory
// report. A null verb makes a failed batch give null instead, for callers
// with an out-of-memory path of their own.
void* refill(Kind kind, size_t granules, const char* verb);

// Empties the lists before a full collection, which would reclaim the
// pointer-free blocks still on them.
void forget_all();

inline void* take(Kind kind, size_t size, const char* verb) {
    size_t granules = (size + granule) / granule;
    void*& head = free_lists[kind][granules];
    void* block = head;
    if (!block)
        return refill(kind, granules, verb);
    head = *static_cast<void**>(block);
    // libgc hands out pointer-holding blocks cleared but for the link word.
    if (kind == POINTER_HOLDING)
        *static_cast<void**>(block) = nullptr;
    return block;
}

}  // namespace small_blocks

// Zero-filled pointer-holding memory; verb "allocate".
inline void* safe_malloc(size_t size) {
    if (size < (small_blocks::list_count - 1) * small_blocks::granule && small_blocks::lists_on)
        return small_blocks::take(small_blocks::POINTER_HOLDING, size, "allocate");
    void* result = GC_MALLOC(size);
    if (!result)
        report_out_of_memory("allocate", size);
    return result;
}

// Pointer-free memory, not cleared; verb "allocate clean".
inline void* safe_malloc_atomic(size_t size) {
    if (size < (small_blocks::list_count - 1) * small_blocks::granule && small_blocks::lists_on)
        return small_blocks::take(small_blocks::POINTER_FREE, size, "allocate clean");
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
