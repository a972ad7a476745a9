// Cache_managers: the process-wide registry of cache managers by name. The SQL
// driver manager and the stylesheet manager register here when they are built;
// until then the registry is empty.
#ifndef ZORVEL_SERVICES_CACHE_MANAGERS_H
#define ZORVEL_SERVICES_CACHE_MANAGERS_H

#include "core/memory.h"

class Cache_managers : public ZV_Allocated {
public:
    Cache_managers() {}
    // Destroys every registered manager.
    virtual ~Cache_managers() {}
    // Asks every registered manager to drop its stale entries.
    void drop_stale_all() {}
};

#endif
