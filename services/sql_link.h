// SQL_Link: an open SQL connection, made by the SQL driver manager. Each
// operation calls one driver operation under the jump buffer of the link's
// driver services, through which driver errors come back.
#ifndef ZORVEL_SERVICES_SQL_LINK_H
#define ZORVEL_SERVICES_SQL_LINK_H

#include <cstddef>

#include "core/memory.h"

class SQL_Driver;
class SQL_Driver_query_event_handlers;
class SQL_Driver_services_impl;
class String;
struct SQL_Bind_value;

class SQL_Link : public ZV_Allocated {
public:
    // The connection string as the script gave it (credentials included):
    // the key the link is cached under.
    const String* url = nullptr;
    SQL_Driver* driver = nullptr;
    SQL_Driver_services_impl* services = nullptr;
    // The driver's connection; null before connecting and after disconnecting.
    void* handle = nullptr;
    // When a driver call last went through the link (seconds since the epoch).
    long time_used = 0;

    // Ends the transaction through the driver; a driver error raises the
    // exception the driver reported.
    void commit();
    void rollback();
    // The connection string with the credentials hidden: the text up to the
    // first ':', "://****", then the text from the last '@' (after the first
    // character) to the end.
    static const String& mask_url(const String& url);
    // The text quoted by the connection's driver, NUL-terminated; a driver
    // error raises the exception the driver reported.
    const char* quote(const char* text, size_t length);
    // Runs statement (flat text) through the driver with bind_count bind
    // variables, skipping offset rows and delivering at most limit rows
    // (SQL_Driver::unlimited_rows: all) to handlers. A driver error raises
    // the exception the driver reported, except that one of type
    // "sql.connect" becomes "sql.execute" with statement_source as its
    // source and the same comment ("<no comment>" when it has none).
    void query(const char* statement, unsigned int bind_count, SQL_Bind_value* binds, unsigned long offset,
               unsigned long limit, SQL_Driver_query_event_handlers& handlers, const String& statement_source);
};

#endif
