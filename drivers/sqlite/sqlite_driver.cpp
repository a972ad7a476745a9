// The SQLite driver library (libzorvel-sqlite.so), loaded by the
// interpreter's SQL driver manager for the connection strings whose
// protocol its drivers row names. It talks to the interpreter only through
// the driver interface header and links nothing of the interpreter's own.
//
// The rest of a connection string is a database file path, resolved against
// the document root the driver services give; the file is created when
// missing. A connection always has a transaction open: connect begins one,
// and commit and rollback end it and begin the next, so the connect body of
// a script commits or rolls back as a whole.
//
// Errors go to raise_error, which does not return: it jumps back into the
// interpreter. So every function that may raise keeps nothing with a
// destructor in its frame, finishes its SQLite statement before raising,
// and never raises from inside an SQLite callback (the driver installs
// none), so no jump crosses SQLite's own frames.
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>

#include "services/sql_driver.h"

namespace {

const char* const error_type = "sql.connect";

// A prepared statement kept for reuse, with its text; a free slot has no
// text.
struct Cached_statement {
    const char* text;
    sqlite3_stmt* statement;
};

// How many prepared statements a connection keeps. A statement that a
// script runs again and again (an insert in a loop) is parsed once.
const int cached_statement_count = 16;

// What a handle points to: the database, the services of the link, through
// which errors and memory go, and the prepared statements kept for reuse
// (replaced in turn when all slots are taken).
struct Connection {
    sqlite3* database;
    SQL_Driver_services* services;
    Cached_statement cached[cached_statement_count];
    int next_replaced;
};

Connection& connection_of(void* handle) { return *static_cast<Connection*>(handle); }

// A copy of length bytes of text in collected memory, NUL-terminated.
const char* collected_copy(SQL_Driver_services& services, const char* text, size_t length) {
    char* copy = static_cast<char*>(services.alloc_atomic(length + 1));
    if (length)
        memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

// raise_error never returns; the compiler does not know that of a virtual
// call, and a driver must not go on should it ever return.
[[noreturn]] void raise_failure(SQL_Driver_services& services, const SQL_Failure& failure) {
    services.raise_error(failure);
    abort();
}

[[noreturn]] void raise(SQL_Driver_services& services, const char* comment) {
    SQL_Failure failure;
    failure.defined = true;
    failure.type = error_type;
    failure.comment = comment;
    raise_failure(services, failure);
}

// SQLite's message for the last error on database, copied out of SQLite's
// own memory before the caller finishes what it holds.
const char* last_error(SQL_Driver_services& services, sqlite3* database) {
    const char* message = database ? sqlite3_errmsg(database) : "out of memory";
    return collected_copy(services, message, strlen(message));
}

// Runs a statement without results (BEGIN, COMMIT, ROLLBACK); null when
// it succeeded, else SQLite's message.
const char* failure_of(SQL_Driver_services& services, sqlite3* database, const char* statement) {
    char* message = nullptr;
    if (sqlite3_exec(database, statement, nullptr, nullptr, &message) == SQLITE_OK)
        return nullptr;
    const char* comment = message ? collected_copy(services, message, strlen(message)) : last_error(services, database);
    sqlite3_free(message);
    return comment;
}

// The same, raising SQLite's message when the statement fails.
void execute(Connection& connection, const char* statement) {
    if (const char* comment = failure_of(*connection.services, connection.database, statement))
        raise(*connection.services, comment);
}

// Ends the open transaction with ending ("COMMIT" or "ROLLBACK") and begins
// the next. A body may have ended the transaction itself; then there is
// nothing to end.
void end_transaction(Connection& connection, const char* ending) {
    if (!sqlite3_get_autocommit(connection.database))
        execute(connection, ending);
    execute(connection, "BEGIN");
}

// The database path of rest: a relative path below the document root, or
// rest itself when there is no document root. The path never starts with
// "file:", so SQLite takes it as a plain file name even where URI file names
// are enabled.
const char* database_path(SQL_Driver_services& services, const char* rest) {
    const char* root = services.document_root();
    size_t root_length = root ? strlen(root) : 0;
    while (root_length > 1 && root[root_length - 1] == '/')
        --root_length;
    const char* prefix = root_length ? root : ".";
    size_t prefix_length = root_length ? root_length : 1;
    size_t rest_length = strlen(rest);
    char* path = static_cast<char*>(services.alloc_atomic(prefix_length + 1 + rest_length + 1));
    memcpy(path, prefix, prefix_length);
    path[prefix_length] = '/';
    memcpy(path + prefix_length + 1, rest, rest_length + 1);
    return path;
}

// A failure of statement: finishes it, then raises SQLite's message.
[[noreturn]] void raise_statement_error(Connection& connection, sqlite3_stmt* statement) {
    const char* comment = last_error(*connection.services, connection.database);
    sqlite3_finalize(statement);
    raise(*connection.services, comment);
}

// A receiver asked to stop: finishes the statement, then raises the
// receiver's failure.
[[noreturn]] void stop_query(Connection& connection, sqlite3_stmt* statement, SQL_Failure& failure) {
    sqlite3_finalize(statement);
    failure.defined = true;
    raise_failure(*connection.services, failure);
}

// Binds every variable of binds that the statement names as ":name"; a
// variable the statement does not name is not used. Values live in the
// collected heap for the whole query, so SQLite need not copy them.
void bind_variables(Connection& connection, sqlite3_stmt* statement, unsigned int bind_count,
                    SQL_Bind_value* binds) {
    char name[256];
    for (unsigned int i = 0; i < bind_count; ++i) {
        size_t length = strlen(binds[i].name);
        if (length + 2 > sizeof name)
            continue;  // no SQLite parameter name is this long
        name[0] = ':';
        memcpy(name + 1, binds[i].name, length + 1);
        int index = sqlite3_bind_parameter_index(statement, name);
        if (!index)
            continue;
        int result = binds[i].is_null ? sqlite3_bind_null(statement, index)
                                      : sqlite3_bind_text(statement, index, binds[i].value, -1, SQLITE_STATIC);
        if (result != SQLITE_OK)
            raise_statement_error(connection, statement);
    }
}

// Hands the columns of statement to handlers, then before_rows.
void deliver_columns(Connection& connection, sqlite3_stmt* statement, int column_count,
                     SQL_Driver_query_event_handlers& handlers) {
    SQL_Failure failure;
    for (int column = 0; column < column_count; ++column) {
        const char* name = sqlite3_column_name(statement, column);
        if (!name)
            raise_statement_error(connection, statement);
        size_t length = strlen(name);
        if (handlers.add_column(failure, collected_copy(*connection.services, name, length), length))
            stop_query(connection, statement, failure);
    }
    if (handlers.before_rows(failure))
        stop_query(connection, statement, failure);
}

// Hands the current row of statement to handlers, each cell with the length
// SQLite gives; NULL is the empty text.
void deliver_row(Connection& connection, sqlite3_stmt* statement, int column_count,
                 SQL_Driver_query_event_handlers& handlers) {
    SQL_Failure failure;
    if (handlers.add_row(failure))
        stop_query(connection, statement, failure);
    for (int column = 0; column < column_count; ++column) {
        const unsigned char* text = sqlite3_column_text(statement, column);
        size_t length = text ? (size_t)sqlite3_column_bytes(statement, column) : 0;
        if (!text && sqlite3_errcode(connection.database) == SQLITE_NOMEM)
            raise_statement_error(connection, statement);
        const char* cell = collected_copy(*connection.services, reinterpret_cast<const char*>(text), length);
        if (handlers.add_row_cell(failure, cell, length))
            stop_query(connection, statement, failure);
    }
}

// True when text, what follows the first statement, holds another one
// (not just white space, semicolons and comments).
bool holds_statement(sqlite3* database, const char* text) {
    if (!text || !*text)
        return false;
    sqlite3_stmt* next = nullptr;
    int result = sqlite3_prepare_v2(database, text, -1, &next, nullptr);
    sqlite3_finalize(next);
    return result != SQLITE_OK || next;
}

// The prepared statement for text: a kept one, taken out of its slot while
// it runs, or a new one. *kept_text receives the text the statement is
// kept under afterwards. Null for a text of nothing but comments and white
// space. Raises SQLite's error, or when text holds more than one statement.
sqlite3_stmt* take_statement(Connection& connection, const char* text, const char** kept_text) {
    for (Cached_statement& slot : connection.cached) {
        if (slot.text && strcmp(slot.text, text) == 0) {
            sqlite3_stmt* statement = slot.statement;
            *kept_text = slot.text;
            slot.text = nullptr;
            slot.statement = nullptr;
            return statement;
        }
    }
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(connection.database, text, -1, &statement, &tail) != SQLITE_OK)
        raise_statement_error(connection, statement);
    if (holds_statement(connection.database, tail)) {
        sqlite3_finalize(statement);
        raise(*connection.services, "only one statement may be run at a time");
    }
    *kept_text = statement ? collected_copy(*connection.services, text, strlen(text)) : nullptr;
    return statement;
}

// Keeps a statement that ran to its end for the next run of its text, its
// bind variables cleared; the statement kept longest in a full cache is
// finished instead.
void keep_statement(Connection& connection, const char* text, sqlite3_stmt* statement) {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    Cached_statement* free_slot = nullptr;
    for (Cached_statement& slot : connection.cached)
        if (!slot.text) {
            free_slot = &slot;
            break;
        }
    if (!free_slot) {
        free_slot = &connection.cached[connection.next_replaced];
        connection.next_replaced = (connection.next_replaced + 1) % cached_statement_count;
        sqlite3_finalize(free_slot->statement);
    }
    free_slot->text = text;
    free_slot->statement = statement;
}

class SQLite_driver : public SQL_Driver {
public:
    int interface_version() override { return current_interface_version; }

    // SQLite is linked in, so there is no client library to load; the
    // client column of the drivers row is not used.
    const char* initialize(const char*) override {
        return sqlite3_initialize() == SQLITE_OK ? nullptr : "SQLite could not be initialised";
    }

    void connect(const char* rest, SQL_Driver_services& services, void** handle) override {
        if (!*rest)
            raise(services, "database file name is empty");
        const char* path = database_path(services, rest);
        sqlite3* database = nullptr;
        if (sqlite3_open_v2(path, &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            const char* comment = last_error(services, database);
            sqlite3_close(database);
            raise(services, comment);
        }
        Connection& connection = *static_cast<Connection*>(services.alloc(sizeof(Connection)));
        connection.database = database;
        connection.services = &services;
        if (const char* comment = failure_of(services, database, "BEGIN")) {
            sqlite3_close(database);
            raise(services, comment);
        }
        *handle = &connection;
    }

    // Closing rolls back what the open transaction holds.
    void disconnect(void* handle) override {
        Connection& connection = connection_of(handle);
        for (Cached_statement& slot : connection.cached) {
            sqlite3_finalize(slot.statement);
            slot.text = nullptr;
            slot.statement = nullptr;
        }
        sqlite3_close_v2(connection.database);
        connection.database = nullptr;
    }

    void commit(void* handle) override { end_transaction(connection_of(handle), "COMMIT"); }

    void rollback(void* handle) override { end_transaction(connection_of(handle), "ROLLBACK"); }

    // A file database stays usable as long as it is open.
    bool ping(void* handle) override { return connection_of(handle).database != nullptr; }

    // The inside of a string literal: every apostrophe doubled.
    const char* quote(void* handle, const char* text, unsigned int length) override {
        Connection& connection = connection_of(handle);
        char* quoted = static_cast<char*>(connection.services->alloc_atomic((size_t)length * 2 + 1));
        char* out = quoted;
        for (unsigned int i = 0; i < length; ++i) {
            if (text[i] == '\'')
                *out++ = '\'';
            *out++ = text[i];
        }
        *out = 0;
        return quoted;
    }

    // One statement, prepared once per connection and kept: bound,
    // stepped, its rows after the first offset ones and at most limit of
    // them handed to handlers. A statement without result columns calls no
    // receiver operation.
    void query(void* handle, const char* text, unsigned int bind_count, SQL_Bind_value* binds,
               unsigned long offset, unsigned long limit, SQL_Driver_query_event_handlers& handlers) override {
        Connection& connection = connection_of(handle);
        const char* kept_text = nullptr;
        sqlite3_stmt* statement = take_statement(connection, text, &kept_text);
        if (!statement)
            return;  // nothing but comments and white space
        bind_variables(connection, statement, bind_count, binds);
        int column_count = sqlite3_column_count(statement);
        if (column_count)
            deliver_columns(connection, statement, column_count, handlers);
        unsigned long skipped = 0;
        unsigned long delivered = 0;
        while (!column_count || delivered < limit) {
            int result = sqlite3_step(statement);
            if (result == SQLITE_DONE)
                break;
            if (result != SQLITE_ROW)
                raise_statement_error(connection, statement);
            if (!column_count)
                continue;
            if (skipped < offset) {
                ++skipped;
                continue;
            }
            deliver_row(connection, statement, column_count, handlers);
            ++delivered;
        }
        keep_statement(connection, kept_text, statement);
    }
};

}  // namespace

// The library's entry point: the driver object, made once and never
// deleted, as the interpreter keeps it for the life of the process.
extern "C" __attribute__((visibility("default"))) SQL_Driver* create() {
    static SQLite_driver* driver = new SQLite_driver();
    return driver;
}
