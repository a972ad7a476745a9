// The single-value SQL runner and its receiver.
#include "classes/data/sql_query_value.h"

#include "classes/data/sql_binds.h"
#include "classes/data/sql_statement.h"
#include "core/exception.h"
#include "engine/call_params.h"
#include "engine/request.h"

bool String_sql_event_handlers::add_column(SQL_Failure& failure, const char*, size_t) {
    if (got_column)
        return stop_query(failure, "zorvel.runtime", "result must contain exactly one column");
    got_column = true;
    return false;
}

bool String_sql_event_handlers::before_rows(SQL_Failure&) { return false; }

bool String_sql_event_handlers::add_row(SQL_Failure&) { return false; }

bool String_sql_event_handlers::add_row_cell(SQL_Failure& failure, const char* text, size_t length) {
    if (got_cell)
        return stop_query(failure, "zorvel.runtime", "result must not contain more then one row");
    // The driver goes on in its own frames after a receiver returns, so no
    // exception may leave here: it becomes the failure that stops the query.
    try {
        result.append_text(text, length, L_TAINTED);
    } catch (...) {
        return stop_query(failure, nullptr, "exception occured in String_sql_event_handlers::add_row_cell");
    }
    got_cell = true;
    return false;
}

Sql_value_result sql_query_value(Request& request, Call_params& params) {
    Value& code = params.check_junction(0, true, "statement must be code");
    Sql_query_options options = read_sql_query_options(request, params, 1, true);
    Sql_statement statement = evaluate_sql_statement(request, code);
    String_sql_event_handlers handlers(*statement.source, statement.text);
    run_sql_statement(statement, options.bind_hash, options.binds, options.offset, options.limit, handlers);
    return {handlers.got_cell ? &handlers.result : nullptr, options.default_value};
}
