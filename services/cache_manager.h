// Cache_manager: the base of the process-wide caches (SQL connections,
// compiled stylesheets) kept for reuse across the requests of a process.
#ifndef ZORVEL_SERVICES_CACHE_MANAGER_H
#define ZORVEL_SERVICES_CACHE_MANAGER_H

#include "core/memory.h"

class Value;

class Cache_manager : public ZV_Allocated {
public:
    // What the cache holds now; $status shows it under the manager's name.
    virtual Value* status_report() = 0;
    // Drops entries that have been idle too long; called as a request starts.
    virtual void drop_stale() {}
    virtual ~Cache_manager() {}
};

#endif
