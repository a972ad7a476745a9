// Cell_cache: a free list of equal-sized blocks for the small objects that
// the executor makes and frees at the highest rates (numbers of expressions,
// junctions of parameter lists). A freed block goes onto the list and the
// next object of that size takes it, which costs a few instructions where
// the collector's free and allocation cost a lock and a lookup each. The
// list head lives in static storage, which the collector scans, so cached
// blocks stay reachable and are never collected while cached.
#ifndef ZORVEL_CORE_CELL_CACHE_H
#define ZORVEL_CORE_CELL_CACHE_H

#include <cstddef>

#include "core/memory.h"

template <size_t Size> class Cell_cache {
    static_assert(Size >= sizeof(void*), "a cell holds the link to the next one");

public:
    // A block of Size bytes (pointer-holding memory); not cleared when reused.
    static void* take() {
        Cell* cell = head_;
        if (!cell)
            return refill();
        head_ = cell->next;
        return cell;
    }
    // Takes back a block that take gave.
    static void give(void* block) {
        Cell* cell = static_cast<Cell*>(block);
        cell->next = head_;
        head_ = cell;
    }

private:
    struct Cell {
        Cell* next;
    };
    static Cell* head_;

    // Cells come from the collected heap in runs of this many, one
    // allocation each: the first is returned, the rest go onto the list.
    // The collector keeps a run while any of its cells is referenced, the
    // list head included.
    static const size_t run_length = 32;

    static void* refill() {
        char* run = static_cast<char*>(safe_malloc(Size * run_length));
        for (size_t i = run_length - 1; i > 0; --i)
            give(run + i * Size);
        return run;
    }
};

template <size_t Size> typename Cell_cache<Size>::Cell* Cell_cache<Size>::head_ = nullptr;

// Class-specific allocation through the cache for a class T: objects of T
// itself use cells; objects of classes derived from T (another size) use
// the collected heap as before.
#define ZV_CELL_CACHED(T)                                                         \
    static void* operator new(size_t size) {                                      \
        return size == sizeof(T) ? Cell_cache<sizeof(T)>::take() : safe_malloc(size); \
    }                                                                             \
    static void operator delete(void* block, size_t size) {                       \
        if (size == sizeof(T))                                                    \
            Cell_cache<sizeof(T)>::give(block);                                   \
        else                                                                      \
            GC_FREE(block);                                                       \
    }                                                                             \
    static void* operator new(size_t, void* place) { return place; }              \
    static void operator delete(void*, void*) {}

#endif
