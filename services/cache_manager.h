// Cache_manager: the base of the process-wide caches (SQL connections,
// compiled stylesheets) kept for reuse within the process.
#ifndef ZORVEL_SERVICES_CACHE_MANAGER_H
#define ZORVEL_SERVICES_CACHE_MANAGER_H

#include "core/memory.h"

class Cache_manager : public ZV_Allocated {
public:
    virtual ~Cache_manager() {}
    // Drops entries that have been idle too long; called as a request starts.
    virtual void drop_stale() = 0;
};

#endif
