// The steps every sql method shares: reading its options hash, evaluating
// the statement code in the sql language over the request's current
// connection, turning limit and offset into row counts, and running the
// statement with bind variables through a result receiver.
#ifndef ZORVEL_CLASSES_DATA_SQL_STATEMENT_H
#define ZORVEL_CLASSES_DATA_SQL_STATEMENT_H

#include <cstdint>

#include "classes/data/sql_binds.h"
#include "core/value.h"
#include "services/sql_driver.h"

class Call_params;
class Request;
class SQL_Driver_query_event_handlers;
class SQL_Link;

// A limit option's number as a row count: negative gives 0; NaN and values
// at or beyond 2^64 give SQL_Driver::unlimited_rows.
uint64_t sql_limit_rows(double number);
// An offset option's number as a row count: negative and NaN give 0;
// values at or beyond 2^64 give all bits set (every row skipped).
uint64_t sql_offset_rows(double number);

// The options of a query as the sql methods read them: bind, limit,
// offset and, for the single-value methods, default.
struct Sql_query_options {
    HashStringValue* bind_hash = nullptr;  // null: no binds
    Sql_bind_array binds;
    uint64_t limit = SQL_Driver::unlimited_rows;
    uint64_t offset = 0;
    Value* default_value = nullptr;  // null: absent
};

// Reads the options hash of parameter index (see options_hash_param) in the
// order bind, limit, offset, then default when takes_default is set; limit
// and offset are evaluated. A key the method does not know raises "called
// with invalid option"; with a bind hash the bind variables are made.
Sql_query_options read_sql_query_options(Request& request, Call_params& params, int index, bool takes_default);

// A statement ready for the driver.
struct Sql_statement {
    const String* source;  // the evaluated statement, for error messages
    const char* text;      // flat, tainted parts quoted by the driver
    SQL_Link* link;        // the request's current connection
};

// Evaluates the statement code with the request's output language set to
// sql (put back on every exit), takes its text (a value without text
// raises "is '%s', it has no string representation"), raises "outside of
// 'connect' operator" without a current connection, and escapes the text in
// the sql language through the connection.
Sql_statement evaluate_sql_statement(Request& request, Value& code);

// Runs statement through its link with the bind variables binds made from
// bind_hash (null: none), offset and limit, the results going to handlers;
// then writes the variables the driver returned back into bind_hash.
// Raises the driver's and the receiver's errors (the bind hash then stays
// unchanged).
void run_sql_statement(const Sql_statement& statement, HashStringValue* bind_hash, const Sql_bind_array& binds,
                       uint64_t offset, uint64_t limit, SQL_Driver_query_event_handlers& handlers);

#endif
