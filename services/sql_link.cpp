// SQL_Link operations: each runs one driver operation under the jump buffer
// through which driver errors return (commit, rollback, quote, query), and
// masking of connection strings.
#include "services/sql_link.h"

#include <csetjmp>
#include <cstring>
#include <ctime>

#include "core/exception.h"
#include "core/string.h"
#include "services/sql_driver_manager.h"

namespace {

// One driver operation with its arguments, which it reads and fills.
typedef void (*Driver_operation)(SQL_Driver& driver, void* handle, void* arguments);

void driver_commit(SQL_Driver& driver, void* handle, void*) { driver.commit(handle); }
void driver_rollback(SQL_Driver& driver, void* handle, void*) { driver.rollback(handle); }

struct Quote_call {
    const char* text;
    unsigned int length;
    const char* result;
};

void driver_quote(SQL_Driver& driver, void* handle, void* arguments) {
    Quote_call& call = *static_cast<Quote_call*>(arguments);
    call.result = driver.quote(handle, call.text, call.length);
}

struct Query_call {
    const char* statement;
    unsigned int bind_count;
    SQL_Bind_value* binds;
    unsigned long offset;
    unsigned long limit;
    SQL_Driver_query_event_handlers* handlers;
};

void driver_query(SQL_Driver& driver, void* handle, void* arguments) {
    Query_call& call = *static_cast<Query_call*>(arguments);
    driver.query(handle, call.statement, call.bind_count, call.binds, call.offset, call.limit, *call.handlers);
}

// The one place a driver operation runs under the jump buffer. raise_error
// longjmps back here out of driver code, so nothing with a destructor may
// live in this frame: it stays a plain C-style function. False when the
// driver reported an error.
bool call_driver_guarded(std::jmp_buf& jump_buffer, Driver_operation operation, SQL_Driver* driver, void* handle,
                         void* arguments) {
    if (setjmp(jump_buffer))
        return false;
    operation(*driver, handle, arguments);
    return true;
}

void run_guarded(SQL_Link& link, Driver_operation operation, void* arguments = nullptr) {
    link.time_used = (long)time(nullptr);
    if (!call_driver_guarded(link.services->jump_buffer, operation, link.driver, link.handle, arguments))
        link.services->rethrow_pending();
}

bool is_connection_error(const Exception& exception) {
    return exception.type() && strcmp(exception.type(), "sql.connect") == 0;
}

}  // namespace

void SQL_Link::commit() { run_guarded(*this, driver_commit); }

void SQL_Link::rollback() { run_guarded(*this, driver_rollback); }

const String& SQL_Link::mask_url(const String& url) {
    const char* text = url.flatten();
    size_t length = url.byte_length();
    const char* colon = strchr(text, ':');
    size_t protocol_end = colon ? (size_t)(colon - text) : length;
    String& masked = *new String();
    if (protocol_end)
        url.mid(0, protocol_end).append_into(masked, keep_appended);
    masked.append_cstr("://****", L_AS_IS);
    const char* at = length > 1 ? strrchr(text + 1, '@') : nullptr;
    if (at)
        url.mid((size_t)(at - text), length).append_into(masked, keep_appended);
    return masked;
}

const char* SQL_Link::quote(const char* text, size_t length) {
    Quote_call call = {text, (unsigned int)length, nullptr};
    run_guarded(*this, driver_quote, &call);
    return call.result;
}

void SQL_Link::query(const char* statement, unsigned int bind_count, SQL_Bind_value* binds, unsigned long offset,
                     unsigned long limit, SQL_Driver_query_event_handlers& handlers, const String& statement_source) {
    Query_call call = {statement, bind_count, binds, offset, limit, &handlers};
    try {
        run_guarded(*this, driver_query, &call);
    } catch (const Exception& exception) {
        // A connection that broke while the statement ran is reported as a
        // failed statement, naming the statement rather than the server.
        if (!is_connection_error(exception))
            throw;
        const char* comment = exception.comment() && *exception.comment() ? exception.comment() : "<no comment>";
        throw Exception("sql.execute", &statement_source, "%s", comment);
    }
}
