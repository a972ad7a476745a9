// The cleanup list of a request and the base of pooled objects.
#include "core/pool.h"

// Cleanups sit in one growing array and run in the order they were added. A Pooled object
// registers itself on construction and its destructor nulls its entries, so the pool must outlive
// it.
Pool::~Pool() noexcept(false) {
    Item* items = items_;
    try {
        for (size_t i = 0; i < count_; i++)
            if (items[i].cleanup)
                items[i].cleanup(items[i].object);
    } catch (...) {
        GC_FREE(items);
        throw;
    }
    GC_FREE(items);
}

void Pool::add_cleanup(Cleanup cleanup, void* object) {
    if (count_ == allocated_) {
        // Capacity grows 3, 5, 7 and so on, plus count_ / 32 once that is non-zero.
        size_t grown = allocated_ == 0 ? 3 : allocated_ + count_ / 32 + 2;
        if (allocated_ == 0)
            items_ = static_cast<Item*>(safe_malloc(grown * sizeof(Item)));
        else
            items_ = static_cast<Item*>(safe_realloc(items_, grown * sizeof(Item)));
        allocated_ = grown;
    }
    items_[count_++] = Item{cleanup, object};
}

// Entries are nulled, not removed, because this also runs inside the pool destructor's loop, whose
// indexes must not shift.
void Pool::cancel_cleanups_of(void* object) {
    for (size_t i = 0; i < count_; i++)
        if (items_[i].object == object)
            items_[i].cleanup = nullptr;
}

Pooled::Pooled(Pool& pool) : pool_(pool) { pool_.add_cleanup(destroy_in_place, this); }

Pooled::~Pooled() { pool_.cancel_cleanups_of(this); }

void Pooled::destroy_in_place(void* object) { static_cast<Pooled*>(object)->~Pooled(); }
