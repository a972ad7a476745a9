// Cache_managers: the process-wide registry of cache managers by name. Its
// constructor makes the SQL driver manager and registers it as "sql"; the
// stylesheet manager joins as "stylesheet" once the XML classes have one.
#ifndef ZORVEL_SERVICES_CACHE_MANAGERS_H
#define ZORVEL_SERVICES_CACHE_MANAGERS_H

#include "core/hash.h"
#include "services/cache_manager.h"

class SQL_Driver_manager;

class Cache_managers : public HashString<Cache_manager*> {
public:
    Cache_managers();
    // Deletes every registered manager.
    virtual ~Cache_managers();
    // Asks every registered manager to drop its stale entries.
    void drop_stale_all();
};

// The process's SQL driver manager: set by the registry's constructor, null
// before the process set-up and after its end.
extern SQL_Driver_manager* sql_driver_manager;

#endif
