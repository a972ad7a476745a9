// Bind variables of the sql methods: a script hash turned into the array of
// SQL_Bind_value a driver's query reads, and the values the driver returns
// written back into that hash after the query.
#ifndef ZORVEL_CLASSES_DATA_SQL_BINDS_H
#define ZORVEL_CLASSES_DATA_SQL_BINDS_H

#include "core/value.h"
#include "services/sql_driver.h"

// The bind variables of one query; values is collected memory.
struct Sql_bind_array {
    SQL_Bind_value* values = nullptr;
    unsigned int count = 0;
};

// One variable per element of hash, in its order: name the key, value the
// element's text untainted as is, is_null set for a void element,
// were_updated clear. An element without text raises "is '%s', it has no
// string representation".
Sql_bind_array make_sql_binds(const HashStringValue& hash);

// Puts every variable the driver updated back into hash under its name
// (replacing in place, or appending): void when the driver returned NULL,
// else a tainted string of the returned text. The hash's foreach lock is
// not consulted.
void store_sql_binds(HashStringValue& hash, const Sql_bind_array& binds);

#endif
