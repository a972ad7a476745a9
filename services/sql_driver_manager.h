// The SQL driver manager and the driver services of a link (the driver
// interface itself is services/sql_driver.h). A driver library serves one protocol; the manager gives
// the connect operator an open SQL_Link for a connection string of the form
// protocol "://" rest, keeps idle links per connection string for reuse, and
// takes them back after the connect body. Driver errors come back to the
// link operations through the jump buffer of the link's driver services.
//
// This build loads no driver library yet: acquire_link checks the drivers
// table and the connection string and refuses once a driver would have to be
// loaded.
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

    // An open connection for url. drivers is the $MAIN:SQL.drivers table,
    // null when there is none. Never null: every failure raises.
    SQL_Link& acquire_link(const String& url, Table* drivers, const char* source_charset_name,
                           const char* document_root);
    // Takes a link back after a connect body, whatever its state: it becomes
    // the first one reused for its url.
    void release_link(const String& url, SQL_Link& link);
    // Pops links of url until one still has its connection; null when none.
    SQL_Link* take_cached_link(const String& url);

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

    HashString<Link_stack*> links_;
    long last_expiry_pass_ = 0;
};


#endif
