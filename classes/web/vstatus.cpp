// The status object's elements.
#include "classes/web/vstatus.h"

#include <cerrno>
#include <gc.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include "core/exception.h"
#include "core/process.h"
#include "core/single_thread.h"
#include "core/vdouble.h"
#include "core/vhash.h"
#include "core/vint.h"
#include "services/cache_managers.h"

namespace {

// Builds the status figures afresh at each read, so two reads may differ. Resource usage and heap
// figures are returned as new hashes whose numbers are all stored as doubles. Names of cache
// managers are tried before the built-in ones, so a manager registered under a built-in name would
// hide it.
void put_double(VHash& hash, const char* name, double value) {
    hash.modifiable_hash().put(String::Chars(name, 0), new VDouble(value));
}

VHash* resource_usage() {
    struct rusage usage;
    // A failing system call raises an exception carrying errno, and no partly filled hash is
    // returned.
    if (getrusage(RUSAGE_SELF, &usage) < 0)
        throw Exception(nullptr, nullptr, "getrusage failed (#%d)", errno);
    struct timeval now;
    if (gettimeofday(&now, nullptr) < 0)
        throw Exception(nullptr, nullptr, "gettimeofday failed (#%d)", errno);
    VHash* hash = new VHash();
    // Seconds and microseconds are joined into one number: 2 s and 500000 us give 2.5. The
    // floating-point divisor keeps the fraction.
    put_double(*hash, "utime", usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1000000.0);
    put_double(*hash, "stime", usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1000000.0);
    // The memory figures are passed on in the system's own units, with no conversion.
    put_double(*hash, "maxrss", usage.ru_maxrss);
    put_double(*hash, "ixrss", usage.ru_ixrss);
    put_double(*hash, "idrss", usage.ru_idrss);
    put_double(*hash, "isrss", usage.ru_isrss);
    // The current time, unlike the CPU times, stays split into seconds and microseconds.
    put_double(*hash, "tv_sec", now.tv_sec);
    put_double(*hash, "tv_usec", now.tv_usec);
    return hash;
}

// The collector's figures in KiB.
VHash* heap_figures() {
    VHash* hash = new VHash();
    size_t heap = GC_get_heap_size();
    size_t free_bytes = GC_get_free_bytes();
    // Used space is whatever part of the heap is not free: a heap of 1048576 bytes with 262144
    // free gives 768 used and 256 free.
    put_double(*hash, "used", (heap - free_bytes) / 1024.0);
    put_double(*hash, "free", free_bytes / 1024.0);
    put_double(*hash, "ever_allocated_since_compact", GC_get_bytes_since_gc() / 1024.0);
    put_double(*hash, "ever_allocated_since_start", GC_get_total_bytes() / 1024.0);
    return hash;
}

}  // namespace

// The manager registry may be null, in which case only the built-in names are tried.
Value* VStatus::read_element(const String& name) {
    // A cache manager of that name answers with what its cache holds.
    if (Cache_managers* managers = cache_managers())
        if (Cache_manager* manager = managers->get(name.chars()))
            return manager->status_report();
    if (name_is(name, "pid"))
        return new VInt(static_cast<int32_t>(getpid()));
    if (name_is(name, "tid"))
        return new VInt(current_thread_id());
    if (name_is(name, "rusage"))
        return resource_usage();
    if (name_is(name, "memory"))
        return heap_figures();
    return nullptr;
}
