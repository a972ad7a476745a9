// SQL_Link operations. No SQL driver can be loaded in this build yet, so no
// link is ever open and quoting fails as a connection error.
#include "services/sql_link.h"

#include "core/exception.h"

const char* SQL_Link::quote(const char*, size_t) {
    throw Exception("sql.connect", nullptr, "no SQL driver is loaded");
}
