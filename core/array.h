// Array: the growable array of the interpreter. It holds table rows and their
// cells, compiled code, split results, parameter lists and the like. Elements
// are stored by value (pointers and small records) in one item array of the
// collected heap, which may hold pointers; the array starts empty and grows
// 0, 3, 5, 7, ... 33, 36, ..., each step adding a thirty-second plus 2.
#ifndef ZORVEL_CORE_ARRAY_H
#define ZORVEL_CORE_ARRAY_H

#include <cstddef>
#include <type_traits>

#include "core/memory.h"

template <typename T> class Array : public ZV_Allocated {
    // Growth moves the items with a byte-wise reallocation.
    static_assert(std::is_trivially_copyable<T>::value, "Array elements are moved as bytes");

public:
    // An array with room for preallocate elements and none used; no item
    // array at all when preallocate is 0.
    explicit Array(size_t preallocate = 0)
        : items_(preallocate ? safe_malloc_array<T>(preallocate) : nullptr), allocated_(preallocate), count_(0) {}

    // Copies would share one item array and overwrite each other's pushes.
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;

    // Appends element, growing the item array first when it is full. Ends the
    // process through the memory functions when the heap is exhausted.
    Array& push(T element) {
        if (count_ == allocated_)
            grow();
        items_[count_++] = element;
        return *this;
    }

    // Hands the item array back to the collector at once and leaves the array
    // empty; for owners that know the items are dead (collection is off for
    // most of a request).
    void release_items() {
        GC_FREE(items_);
        items_ = nullptr;
        allocated_ = 0;
        count_ = 0;
    }

    size_t count() const { return count_; }
    size_t allocated() const { return allocated_; }
    bool is_empty() const { return count_ == 0; }

    // Plain access: callers keep index below count().
    T get(size_t index) const { return items_[index]; }
    void set(size_t index, T element) { items_[index] = element; }
    T& operator[](size_t index) { return items_[index]; }
    const T& operator[](size_t index) const { return items_[index]; }

    T* begin() { return items_; }
    T* end() { return items_ + count_; }
    const T* begin() const { return items_; }
    const T* end() const { return items_ + count_; }

private:
    // From this many elements on an array grows by half.
    static constexpr size_t large_array = 4096;

    T* items_;
    size_t allocated_;
    size_t count_;

    // The first item array holds 3 elements; later ones grow by allocated/32+2
    // while small. A large array grows by half instead: growing it by a
    // thirty-second would copy every element some thirty times over while
    // it fills (a table of millions of rows, the pieces of a long split).
    void grow() {
        if (allocated_ == 0) {
            allocated_ = 3;
            items_ = safe_malloc_array<T>(allocated_);
            return;
        }
        allocated_ += allocated_ < large_array ? allocated_ / 32 + 2 : allocated_ / 2;
        items_ = static_cast<T*>(safe_realloc(items_, allocated_ * sizeof(T)));
    }
};

#endif
