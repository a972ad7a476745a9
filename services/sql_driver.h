// The interface between the interpreter and SQL driver libraries: the driver
// object a library's exported "create" makes, the services the interpreter
// offers a driver, the receiver of query results and the records passed
// across (failures and bind variables). Driver libraries build against this
// header alone, so it uses nothing of the interpreter. Across the boundary
// a "string" is a NUL-terminated byte string and a handle an untyped
// pointer that only the driver understands. The order of the virtual
// operations is part of the interface.
#ifndef ZORVEL_SERVICES_SQL_DRIVER_H
#define ZORVEL_SERVICES_SQL_DRIVER_H

#include <cstddef>

// The error record a driver hands to raise_error, and that a result
// receiver fills to stop a query.
struct SQL_Failure {
    bool defined = false;
    const char* type = nullptr;
    const char* comment = nullptr;
};

// One bind variable of a query. The driver reads name, value and is_null;
// for a variable it returns it replaces value and is_null and sets
// were_updated (false on entry).
struct SQL_Bind_value {
    const char* name;
    const char* value;
    bool is_null;
    bool were_updated;
};

// What the interpreter offers a driver: memory, charsets, errors.
class SQL_Driver_services {
public:
    virtual void* alloc(size_t size) = 0;
    virtual void* alloc_atomic(size_t size) = 0;
    virtual void* resize(void* pointer, size_t size) = 0;
    virtual const char* source_charset_name() = 0;
    virtual const char* document_root() = 0;
    virtual void transcode(const char* source, size_t source_length, const char*& result, size_t& result_length,
                           const char* from_charset, const char* to_charset) = 0;
    // Stores the failure as an exception and jumps back to the armed buffer.
    [[noreturn]] virtual void raise_error(const SQL_Failure& failure) = 0;
    [[noreturn]] virtual void rethrow_pending() = 0;

protected:
    ~SQL_Driver_services() = default;
};

// The receiver of a query's results, called by the driver while its query
// runs: add_column once per result column in column order, then
// before_rows once, then for each row add_row followed by add_row_cell once
// per cell in column order; a statement without a result set calls none of
// them. Texts live in the collected heap and are used without copying.
// Each operation returns false to go on, or true after filling the failure
// to stop the query; the driver then passes the failure to raise_error.
class SQL_Driver_query_event_handlers {
public:
    virtual bool add_column(SQL_Failure& failure, const char* name, size_t length) = 0;
    virtual bool before_rows(SQL_Failure& failure) = 0;
    virtual bool add_row(SQL_Failure& failure) = 0;
    virtual bool add_row_cell(SQL_Failure& failure, const char* text, size_t length) = 0;

protected:
    ~SQL_Driver_query_event_handlers() = default;
};

// A driver object, made by the library's exported "create". Every failure
// is reported through the services' raise_error and never returns.
class SQL_Driver {
public:
    // All bits of a query's limit set: every row.
    static constexpr unsigned long unlimited_rows = ~0UL;

    virtual int interface_version() = 0;
    virtual const char* initialize(const char* client_library) = 0;
    virtual void connect(const char* rest, SQL_Driver_services& services, void** handle) = 0;
    virtual void disconnect(void* handle) = 0;
    virtual void commit(void* handle) = 0;
    virtual void rollback(void* handle) = 0;
    virtual bool ping(void* handle) = 0;
    // The text escaped for the inside of an SQL string literal.
    virtual const char* quote(void* handle, const char* text, unsigned int length) = 0;
    // Runs statement with bind_count variables of binds, skipping offset
    // rows and delivering at most limit rows to handlers.
    virtual void query(void* handle, const char* statement, unsigned int bind_count, SQL_Bind_value* binds,
                       unsigned long offset, unsigned long limit, SQL_Driver_query_event_handlers& handlers) = 0;

protected:
    ~SQL_Driver() = default;
};

#endif
