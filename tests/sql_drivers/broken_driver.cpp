// Driver libraries that the SQL driver manager must refuse, one per way a
// load can fail, built from this file with one of these definitions:
//   BROKEN_DRIVER_NO_CREATE   the library exports no "create"
//   BROKEN_DRIVER_VERSION=n   the driver reports interface version n
// Without the first, the driver's initialize refuses every client library,
// named or not. None of them ever connects.
#include "services/sql_driver.h"

#ifndef BROKEN_DRIVER_NO_CREATE

namespace {

class Broken_driver : public SQL_Driver {
public:
    int interface_version() override { return BROKEN_DRIVER_VERSION; }
    const char* initialize(const char*) override { return "client library refused"; }
    void connect(const char*, SQL_Driver_services&, void**) override {}
    void disconnect(void*) override {}
    void commit(void*) override {}
    void rollback(void*) override {}
    bool ping(void*) override { return false; }
    const char* quote(void*, const char* text, unsigned int) override { return text; }
    void query(void*, const char*, unsigned int, SQL_Bind_value*, unsigned long, unsigned long,
               SQL_Driver_query_event_handlers&) override {}
};

}  // namespace

extern "C" __attribute__((visibility("default"))) SQL_Driver* create() { return new Broken_driver(); }

#else

extern "C" __attribute__((visibility("default"))) int not_create() { return 0; }

#endif
