// The SQL driver manager and the driver services of a link (the driver
// interface itself is services/sql_driver.h). A driver library serves one protocol; the manager gives
// the connect operator an open SQL_Link for a connection string of the form
// protocol "://" rest, keeps idle links per connection string for reuse, and
// takes them back after the connect body. Driver errors come back to the
// link operations through the jump buffer of the link's driver services.
// Driver libraries are loaded through libltdl, once per protocol for the
// life of the process, from the library that $MAIN:SQL.drivers names.
#ifndef ZORVEL_SERVICES_SQL_DRIVER_MANAGER_H
#define ZORVEL_SERVICES_SQL_DRIVER_MANAGER_H

#include <csetjmp>
#include <cstddef>

#include "core/exception.h"
#include "core/hash.h"
#include "services/cache_manager.h"
#include "services/sql_driver.h"

class SQL_Link;
class String;
class Table;

// The services of one link: the jump buffer armed around each driver call
// and the exception raise_error stored before jumping.
class SQL_Driver_services_impl : public SQL_Driver_services, public ZV_Allocated {
public:
    SQL_Driver_services_impl(const String& url, const char* source_charset_name, const char* document_root);

    void* alloc(size_t size) override;
    void* alloc_atomic(size_t size) override;
    void* resize(void* pointer, size_t size) override;
    const char* source_charset_name() override { return source_charset_name_; }
    const char* document_root() override { return document_root_; }
    void transcode(const char* source, size_t source_length, const char*& result, size_t& result_length,
                   const char* from_charset, const char* to_charset) override;
    [[noreturn]] void raise_error(const SQL_Failure& failure) override;
    [[noreturn]] void rethrow_pending() override;

    std::jmp_buf jump_buffer;

private:
    const String& url_;
    Exception stored_;
    const char* source_charset_name_;
    const char* document_root_;
};

class SQL_Driver_manager : public Cache_manager {
public:
    SQL_Driver_manager() = default;
    // Disconnects every cached link that still has a connection, then shuts
    // the library loader down when this manager started it.
    ~SQL_Driver_manager() override;

    // An open connection for url: a cached idle one that still answers the
    // driver's ping, else a new one from the protocol's driver, loaded on
    // first use. drivers is the $MAIN:SQL.drivers table (protocol, driver
    // library, client library), null when there is none. Never null: every
    // failure raises.
    SQL_Link& acquire_link(const String& url, Table* drivers, const char* source_charset_name,
                           const char* document_root);
    // Takes a link back after a connect body, whatever its state: it becomes
    // the first one reused for its url.
    void release_link(const String& url, SQL_Link& link);
    // Closes the connection of a link that can not be given back in a clean
    // state; an error the driver reports while closing is logged.
    void close_link(SQL_Link& link);
    // Pops links of url until one still has its connection; null when none.
    SQL_Link* take_cached_link(const String& url);
    // The loaded driver of protocol, or null; caching it keeps it for the
    // life of the process.
    SQL_Driver* cached_driver(const String& protocol);
    void cache_driver(const String& protocol, SQL_Driver& driver);

    // Links idle longer than a minute lose their connection, at most one
    // pass every two minutes.
    void drop_stale() override;
    // A hash whose "cache" is a table of the connected links: "url" (masked)
    // and "time" (when last used, as ctime gives it).
    Value* status_report() override;

private:
    struct Link_stack : public ZV_Allocated {
        SQL_Link** links = nullptr;
        size_t count = 0;
        size_t capacity = 0;
    };

    // Loads the driver library that drivers names for protocol, checks its
    // interface version and initialises its client library.
    SQL_Driver& load_driver(const String& protocol, Table& drivers, const String* shown_url);
    // Disconnects the cached links idle since before idle_before.
    void disconnect_idle(long idle_before);

    bool ltdl_initialised_ = false;
    HashString<SQL_Driver*> drivers_;
    HashString<Link_stack*> links_;
    long last_expiry_pass_ = 0;
};


#endif
