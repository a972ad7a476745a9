// SQL_Link operations: commit and rollback under the jump buffer through
// which driver errors return, and masking of connection strings. No SQL
// driver can be loaded in this build yet, so quoting fails as a connection
// error.
#include "services/sql_link.h"

#include <csetjmp>
#include <cstring>
#include <ctime>

#include "core/exception.h"
#include "core/string.h"
#include "services/sql_driver_manager.h"

namespace {

typedef void (*Driver_operation)(SQL_Driver& driver, void* handle);

void driver_commit(SQL_Driver& driver, void* handle) { driver.commit(handle); }
void driver_rollback(SQL_Driver& driver, void* handle) { driver.rollback(handle); }

// The one place a driver operation runs under the jump buffer. raise_error
// longjmps back here out of driver code, so nothing with a destructor may
// live in this frame: it stays a plain C-style function. False when the
// driver reported an error.
bool call_driver_guarded(std::jmp_buf& jump_buffer, Driver_operation operation, SQL_Driver* driver, void* handle) {
    if (setjmp(jump_buffer))
        return false;
    operation(*driver, handle);
    return true;
}

void run_guarded(SQL_Link& link, Driver_operation operation) {
    link.time_used = (long)time(nullptr);
    if (!call_driver_guarded(link.services->jump_buffer, operation, link.driver, link.handle))
        link.services->rethrow_pending();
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

const char* SQL_Link::quote(const char*, size_t) {
    throw Exception("sql.connect", nullptr, "no SQL driver is loaded");
}
