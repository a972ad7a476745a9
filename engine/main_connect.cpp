// MAIN's connect operator: runs its body with an SQL connection from the
// driver manager as the request's current one, commits after a body that
// ended normally and rolls back after one that threw or whose commit
// failed, and gives the connection back to the manager either way.
#include "core/charset.h"
#include "core/exception.h"
#include "core/string.h"
#include "core/value.h"
#include "engine/call_params.h"
#include "engine/main_operators.h"
#include "engine/request.h"
#include "engine/stateless_class.h"
#include "services/cache_managers.h"
#include "services/sql_driver_manager.h"
#include "services/sql_link.h"

namespace {

// $MAIN:SQL.drivers as a table; null when absent or not a table.
Table* drivers_table(Request& request) {
    Value* sql = request.main_class()->read_element(*new String("SQL", L_CLEAN));
    HashStringValue* settings = sql ? sql->to_hash() : nullptr;
    Value* drivers = settings ? settings->get(String::Chars("drivers", 0)) : nullptr;
    return drivers ? drivers->to_table() : nullptr;
}

// Puts the request's current connection back when the scope ends.
class Sql_link_scope {
public:
    Sql_link_scope(Request& request, SQL_Link& link) : request_(request), saved_(request.sql_link()) {
        request.set_sql_link(&link);
    }
    ~Sql_link_scope() { request_.set_sql_link(saved_); }
    Sql_link_scope(const Sql_link_scope&) = delete;
    Sql_link_scope& operator=(const Sql_link_scope&) = delete;

private:
    Request& request_;
    SQL_Link* saved_;
};

// Ends the link's transaction with a rollback and gives the link back. A
// link whose rollback fails too is closed first, so that no cached link
// keeps a transaction (and its locks) open. Raises the rollback's error.
void give_back_rolled_back(SQL_Driver_manager& manager, SQL_Link& link) {
    try {
        link.rollback();
    } catch (...) {
        manager.close_link(link);
        manager.release_link(*link.url, link);
        throw;
    }
    manager.release_link(*link.url, link);
}

}  // namespace

void main_connect(Request& request, Call_params& params) {
    const String& url = params.as_string(0, "url must not be code");
    Value& body = params.check_junction(1, true, "body must be code");
    const Charset* source_charset = request.charsets().source;
    const String* document_root = request.document_root();
    SQL_Driver_manager& manager = *sql_driver_manager;
    const char* charset_name = source_charset ? source_charset->name_string().flatten() : "UTF-8";
    SQL_Link& link = manager.acquire_link(url, drivers_table(request), charset_name,
                                          document_root ? document_root->flatten() : "");
    Sql_link_scope scope(request, link);
    try {
        request.evaluate_into_context(body);
    } catch (...) {
        give_back_rolled_back(manager, link);
        throw;
    }
    try {
        link.commit();
    } catch (...) {
        // The commit's error is the one to report; the link still goes back.
        try {
            give_back_rolled_back(manager, link);
        } catch (...) {
        }
        throw;
    }
    manager.release_link(*link.url, link);
}
