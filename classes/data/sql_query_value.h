// The runner of an SQL statement that gives back a single value, used by
// the sql methods of string, int and double, and its result receiver.
#ifndef ZORVEL_CLASSES_DATA_SQL_QUERY_VALUE_H
#define ZORVEL_CLASSES_DATA_SQL_QUERY_VALUE_H

#include "core/string.h"
#include "services/sql_driver.h"

class Call_params;
class Request;
class Value;

// What the runner gives: the one cell's text (null when no cell arrived)
// and the value of the default option (null when the option is absent).
struct Sql_value_result {
    const String* cell;
    Value* default_value;
};

// Runs the statement code of parameter 0 with the options hash of
// parameter 1 (bind, limit, offset, default) over the request's current
// SQL connection; raises the runner's and the driver's errors.
Sql_value_result sql_query_value(Request& request, Call_params& params);

// The receiver of a single value: one column, at most one row. Its first
// cell becomes result, as one tainted run; a second column or a second
// cell stops the query with a "zorvel.runtime" failure.
class String_sql_event_handlers : public SQL_Driver_query_event_handlers {
public:
    String_sql_event_handlers(const String& statement, const char* statement_text)
        : statement(statement), statement_text(statement_text) {}

    bool add_column(SQL_Failure& failure, const char* name, size_t length) override;
    bool before_rows(SQL_Failure& failure) override;
    bool add_row(SQL_Failure& failure) override;
    bool add_row_cell(SQL_Failure& failure, const char* text, size_t length) override;

    // The statement the results belong to, kept for errors.
    const String& statement;
    const char* statement_text;
    bool got_column = false;
    bool got_cell = false;
    // Collected memory, so that it outlives the receiver.
    String& result = *new String();
};

#endif
