// The SQL driver manager: loading driver libraries through libltdl, the
// checks acquire_link makes on the drivers table and the connection string,
// the idle-link cache with its expiry, and the services offered to drivers.
#include "services/sql_driver_manager.h"

#include <ltdl.h>

#include <climits>
#include <cstring>
#include <ctime>

#include "core/charset.h"
#include "core/charset_registry.h"
#include "core/memory.h"
#include "core/string.h"
#include "classes/data/vtable.h"
#include "core/table.h"
#include "core/vhash.h"
#include "engine/front_end.h"
#include "services/sql_link.h"

namespace {

// Lends out database links by connection string and takes them back into one stack per string for
// reuse. A request for a link tries the newest idle one, and failing that finds or loads the
// driver for the protocol and connects. Drivers are cached once they have initialised, and links
// are closed by the periodic stale pass, by close_link or at destruction. Driver errors do not
// unwind as exceptions: they are stored in the link's services object and jump back to its armed
// buffer, from where rethrow_pending can throw them as ordinary exceptions.
const long stale_pass_interval = 120;
const long link_idle_limit = 60;

typedef SQL_Driver* (*Driver_create)();

// Closes a link's connection; an error the driver reports while closing is
// logged, since nobody waits for it, and the link is dropped all the same.
void disconnect_logged(SQL_Link& link) {
    // An exception let out of here would cut short the walk in disconnect_idle, leaving later
    // links open, and would end the process if it came from the manager's destructor.
    try {
        link.disconnect();
    } catch (const Exception& exception) {
        const String* source = exception.source();
        front_log(&front_context, "SQL disconnect of %s failed: %s", source ? source->flatten() : "<unknown>",
                  exception.comment() ? exception.comment() : "<no comment>");
    }
}

}  // namespace

SQL_Driver_services_impl::SQL_Driver_services_impl(const String& url, const char* source_charset_name,
                                                   const char* document_root)
    : url_(url), source_charset_name_(source_charset_name), document_root_(document_root) {}

void* SQL_Driver_services_impl::alloc(size_t size) { return safe_malloc(size); }

void* SQL_Driver_services_impl::alloc_atomic(size_t size) { return safe_malloc_atomic(size); }

void* SQL_Driver_services_impl::resize(void* pointer, size_t size) { return safe_realloc(pointer, size); }

void SQL_Driver_services_impl::transcode(const char* source, size_t source_length, const char*& result,
                                         size_t& result_length, const char* from_charset,
                                         const char* to_charset) {
    // Declared outside the try block so that it is still alive when raise_error is called after
    // the handlers.
    SQL_Failure failure;
    try {
        Text_buffer converted =
            Charset::transcode(source, source_length, Charset_registry::get(String::Chars(from_charset, 0)),
                               Charset_registry::get(String::Chars(to_charset, 0)));
        result = converted.text;
        result_length = converted.length;
        return;
    } catch (const Exception& exception) {
        failure.defined = true;
        failure.type = exception.type() ? exception.type() : "<no type>";
        failure.comment =
            exception.comment() && *exception.comment() ? exception.comment() : "<no comment>";
    } catch (...) {
        failure.defined = true;
        failure.comment = "unknown error while transcoding in sql driver";
    }
    // Jumping from inside a catch handler would skip its cleanup: the
    // failure is raised after the handler has ended.
    raise_error(failure);
}

// The exception goes into a member because the jump discards the stack frames below the armed
// buffer. The buffer must have been set by a setjmp whose function is still running, and frames
// jumped over must not rely on destructors.
void SQL_Driver_services_impl::raise_error(const SQL_Failure& failure) {
    // The comment is plain text from the driver, never a format.
    stored_ = Exception(failure.type, &SQL_Link::mask_url(url_), "%s", failure.comment ? failure.comment : "");
    std::longjmp(jump_buffer, 1);
}

void SQL_Driver_services_impl::rethrow_pending() { throw Exception(stored_); }

// Links are closed before lt_dlexit because disconnecting runs code inside the driver modules,
// which lt_dlexit may unload.
SQL_Driver_manager::~SQL_Driver_manager() {
    // Every link was used before the end of time.
    disconnect_idle(LONG_MAX);
    if (ltdl_initialised_)
        lt_dlexit();
}

SQL_Link& SQL_Driver_manager::acquire_link(const String& url, Table* drivers, const char* source_charset_name,
                                           const char* document_root) {
    // Messages show the connection string with its credentials masked, so
    // a password never reaches a page or the log.
    const String* shown_url = url.is_empty() ? nullptr : &SQL_Link::mask_url(url);
    if (!drivers)
        throw Exception("zorvel.runtime", shown_url, "$SQL:drivers table must be defined");
    // The lookup comes before the syntax checks and uses the whole connection string as its key,
    // so two strings that differ only in credentials never share a link. The link is popped from
    // its stack, so nobody else can be given it while it is in use.
    if (SQL_Link* cached = take_cached_link(url)) {
        if (cached->ping())
            return *cached;
        // A connection that no longer answers is closed and forgotten; only
        // this one cached link is tried.
        disconnect_logged(*cached);
    }
    const char* text = url.flatten();
    if (!strstr(text, "://"))
        throw Exception("zorvel.runtime", shown_url, "connection string must start with protocol://");
    const char* colon = strchr(text, ':');
    String& protocol = *new String();
    protocol.append_cstr_copy(text, (size_t)(colon - text), L_CLEAN);
    const char* rest = colon + 1;
    while (*rest == '/')
        ++rest;
    SQL_Driver* driver = cached_driver(protocol);
    if (!driver)
        driver = &load_driver(protocol, *drivers, shown_url);
    SQL_Link& link = *new SQL_Link();
    link.url = &url;
    link.driver = driver;
    // Each link has its own services object, since it holds the jump buffer and the pending
    // exception of that link's calls.
    link.services = new SQL_Driver_services_impl(url, source_charset_name, document_root);
    link.connect(rest);
    return link;
}

// Turns a protocol into a ready driver using the drivers table: column 0 is searched for the
// protocol, column 1 names the library and column 2 the optional client library. Each failure
// throws before cache_driver is reached, so a driver that did not initialise is not reused and the
// next request tries the load again.
SQL_Driver& SQL_Driver_manager::load_driver(const String& protocol, Table& drivers, const String* shown_url) {
    Table_options options;
    // A successful locate also moves the table to the matching row, which the item calls below
    // read from.
    if (!drivers.locate(0, protocol, options))
        throw Exception("zorvel.runtime", shown_url, "undefined protocol '%s'", protocol.flatten());
    const String* library = drivers.item(1);
    if (!library || library->is_empty())
        throw Exception("zorvel.runtime", nullptr, "driver library column for protocol '%s' is empty",
                        protocol.flatten());
    const String* client = drivers.item(2);
    if (!ltdl_initialised_) {
        if (lt_dlinit()) {
            const char* reason = lt_dlerror();
            throw Exception(nullptr, library, "prepare to dynamic loading failed, %s", reason ? reason : "");
        }
        // Set only after success, so lt_dlinit is tried again after a failure and the destructor's
        // lt_dlexit matches one successful start.
        ltdl_initialised_ = true;
    }
    const char* path = String::escape_forced(*library, L_FILE_SPEC).flatten();
    lt_dlhandle module = lt_dlopen(path);
    if (!module) {
        const char* reason = lt_dlerror();
        throw Exception(nullptr, library, "%s", reason ? reason : "can not open the module");
    }
    Driver_create create = reinterpret_cast<Driver_create>(lt_dlsym(module, "create"));
    if (!create)
        throw Exception(nullptr, library, "function 'create' was not found");
    SQL_Driver& driver = *create();
    // The version is compared before any other operation of the driver is called, because a
    // different interface could have its virtual operations in another order.
    int version = driver.interface_version();
    if (version != SQL_Driver::current_interface_version)
        throw Exception(nullptr, library, "driver implements API version 0x%04X not equal to 0x%04X", version,
                        SQL_Driver::current_interface_version);
    const char* client_path = client && !client->is_empty()
                                  ? String::untaint(*client, L_AS_IS, nullptr, nullptr).flatten()
                                  : nullptr;
    if (const char* failure = driver.initialize(client_path))
        throw Exception(nullptr, library, "driver failed to initialize client library '%s', %s",
                        client_path ? client_path : "unspecifed", failure);
    cache_driver(protocol, driver);
    return driver;
}

void SQL_Driver_manager::close_link(SQL_Link& link) { disconnect_logged(link); }

SQL_Driver* SQL_Driver_manager::cached_driver(const String& protocol) {
    return drivers_.get(protocol.chars());
}

void SQL_Driver_manager::cache_driver(const String& protocol, SQL_Driver& driver) {
    drivers_.put(protocol.chars(), &driver);
}

// Puts a link on top of the stack for its connection string, making the stack on first use. Room
// grows from 0 to 4, then 8, 16 and so on.
void SQL_Driver_manager::release_link(const String& url, SQL_Link& link) {
    Link_stack* stack = links_.get(url.chars());
    if (!stack) {
        stack = new Link_stack();
        links_.put(url.chars(), stack);
    }
    if (stack->count == stack->capacity) {
        size_t capacity = stack->capacity ? stack->capacity * 2 : 4;
        SQL_Link** links = static_cast<SQL_Link**>(safe_malloc(capacity * sizeof(SQL_Link*)));
        if (stack->count)
            memcpy(links, stack->links, stack->count * sizeof(SQL_Link*));
        stack->links = links;
        stack->capacity = capacity;
    }
    stack->links[stack->count++] = &link;
}

// Takes the most recently released link first and throws away those without a handle, which the
// stale pass has already closed. Null means that a new connection is needed.
SQL_Link* SQL_Driver_manager::take_cached_link(const String& url) {
    Link_stack* stack = links_.get(url.chars());
    if (!stack)
        return nullptr;
    while (stack->count) {
        SQL_Link* link = stack->links[--stack->count];
        if (link->handle)
            return link;
    }
    return nullptr;
}

void SQL_Driver_manager::drop_stale() {
    long now = (long)time(nullptr);
    // With a last pass at 1000, a call at 1120 returns here, while one at 1121 goes on and closes
    // links last used before 1061. A link idle for exactly 60 seconds stays open.
    if (last_expiry_pass_ >= now - stale_pass_interval)
        return;
    disconnect_idle(now - link_idle_limit);
    last_expiry_pass_ = now;
}

// Only links lying in the stacks are reached; one that is lent out has been popped and cannot be
// closed under its user.
void SQL_Driver_manager::disconnect_idle(long idle_before) {
    // The links stay in their stacks; take_cached_link drops them later.
    links_.for_each([idle_before](CORD, Link_stack* stack) {
        for (size_t i = 0; i < stack->count; ++i) {
            SQL_Link& link = *stack->links[i];
            if (link.handle && link.time_used < idle_before)
                disconnect_logged(link);
        }
    });
}

// Lists the idle open links, one row each with masked connection string and time of last use.
// Links in use do not appear, as they are in no stack.
Value* SQL_Driver_manager::status_report() {
    Table_columns& columns = *new Table_columns();
    columns.push(new String("url", L_CLEAN));
    columns.push(new String("time", L_CLEAN));
    Table& table = *new Table(&columns, 0);
    links_.for_each([&table](CORD, Link_stack* stack) {
        for (size_t i = 0; i < stack->count; ++i) {
            SQL_Link& link = *stack->links[i];
            if (!link.handle)
                continue;
            time_t used = (time_t)link.time_used;
            char when[64];
            Table_row& row = *new Table_row();
            row.push(&SQL_Link::mask_url(*link.url));
            // The text is copied because the buffer is local to this loop step. ctime_r needs at
            // least 26 bytes and ends its text with a newline, which stays in the cell.
            row.push(new String(safe_strdup(ctime_r(&used, when) ? when : ""), L_CLEAN));
            table.push(&row);
        }
    });
    VHash& report = *new VHash();
    report.modifiable_hash().put(String::Chars("cache", 5), new VTable(table));
    return &report;
}
