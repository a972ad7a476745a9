// Pool: the request's cleanup list, run in order of registration when the
// request ends; Pooled: the base of objects that hold an outside resource
// (an open hash file) until then.
#ifndef ZORVEL_CORE_POOL_H
#define ZORVEL_CORE_POOL_H

#include <cstddef>

#include "core/memory.h"

class Pool {
public:
    typedef void (*Cleanup)(void* object);

    Pool() : items_(nullptr), allocated_(0), count_(0) {}
    // Runs every cleanup not cancelled, oldest first. When one throws, the item
    // array is freed and the exception goes on; later cleanups do not run.
    ~Pool() noexcept(false);
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    void add_cleanup(Cleanup cleanup, void* object);
    // Cancels every item whose object is the given one.
    void cancel_cleanups_of(void* object);

    size_t count() const { return count_; }

private:
    struct Item {
        Cleanup cleanup;  // null: cancelled
        void* object;
    };
    Item* items_;
    size_t allocated_;
    size_t count_;
};

class Pooled {
public:
    explicit Pooled(Pool& pool);
    // An object destroyed before the request ends takes itself off the pool,
    // so that it is not destroyed twice.
    virtual ~Pooled();

private:
    Pool& pool_;
    static void destroy_in_place(void* object);
};

#endif
