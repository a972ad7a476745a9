// The registry of the process's cache managers.
#include "services/cache_managers.h"

#include "services/sql_driver_manager.h"

// Builds the registry with the SQL manager already in it, and runs deletion and stale dropping
// over every registered manager.
SQL_Driver_manager* sql_driver_manager = nullptr;

Cache_managers::Cache_managers() {
    sql_driver_manager = new SQL_Driver_manager();
    put(String::Chars("sql", 3), sql_driver_manager);
}

Cache_managers::~Cache_managers() {
    for_each([](CORD, Cache_manager* manager) { delete manager; });
    // The loop has just deleted this object through the registry.
    sql_driver_manager = nullptr;
}

void Cache_managers::drop_stale_all() {
    for_each([](CORD, Cache_manager* manager) { manager->drop_stale(); });
}
