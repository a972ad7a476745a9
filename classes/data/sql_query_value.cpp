// The single-value SQL runner and its receiver.
#include "classes/data/sql_query_value.h"

#include "classes/data/sql_binds.h"
#include "classes/data/sql_statement.h"
#include "core/exception.h"
#include "engine/call_params.h"
#include "engine/request.h"

namespace {

// Runs one statement and keeps a single cell of its result. sql_query_value reads the options,
// makes the binds, evaluates the statement and runs it with a String_sql_event_handlers, whose
// callbacks return true to stop and false to go on. fail_query fills in the failure and returns
// that true, so a callback reports and stops in one return.
bool fail_query(SQL_Failure& failure, const char* type, const char* comment) {
    failure.defined = true;
    failure.type = type;
    failure.comment = comment;
    return true;
}

}  // namespace

bool String_sql_event_handlers::add_column(SQL_Failure& failure, const char*, size_t) {
    if (got_column)
        return fail_query(failure, "zorvel.runtime", "result must contain exactly one column");
    got_column = true;
    return false;
}

bool String_sql_event_handlers::before_rows(SQL_Failure&) { return false; }

bool String_sql_event_handlers::add_row(SQL_Failure&) { return false; }

bool String_sql_event_handlers::add_row_cell(SQL_Failure& failure, const char* text, size_t length) {
    // add_column admits one column, so a second cell means a second row: rows "a" and "b" fail at
    // "b".
    if (got_cell)
        return fail_query(failure, "zorvel.runtime", "result must not contain more then one row");
    // The driver goes on in its own frames after a receiver returns, so no
    // exception may leave here: it becomes the failure that stops the query.
    try {
        result.append_text(text, length, L_TAINTED);
    } catch (...) {
        return fail_query(failure, nullptr, "exception occured in String_sql_event_handlers::add_row_cell");
    }
    // Set after the append succeeded, so a failed append does not count as a cell.
    got_cell = true;
    return false;
}

Sql_value_result sql_query_value(Request& request, Call_params& params) {
    Value& code = params.check_junction(0, true, "statement must be code");
    HashStringValue* bind_hash = nullptr;
    Sql_bind_array binds;
    uint64_t limit = SQL_Driver::unlimited_rows;
    uint64_t offset = 0;
    Value* default_value = nullptr;
    if (HashStringValue* options = sql_options(params, 1)) {
        int recognised = 0;
        if (Value* bind = take_sql_option(*options, "bind", recognised))
            bind_hash = bind->to_hash();
        if (Value* limit_option = take_sql_option(*options, "limit", recognised))
            limit = sql_limit_rows(request.evaluate_to_value(*limit_option).to_double());
        if (Value* offset_option = take_sql_option(*options, "offset", recognised))
            offset = sql_offset_rows(request.evaluate_to_value(*offset_option).to_double());
        // Left unevaluated here; string_sql evaluates it when no cell arrived.
        default_value = take_sql_option(*options, "default", recognised);
        check_sql_options_known(*options, recognised);
        if (bind_hash)
            binds = make_sql_binds(*bind_hash);
    }
    // Evaluated after the binds were made, so they hold the hash's values from before the
    // statement code ran.
    Sql_statement statement = evaluate_sql_statement(request, code);
    String_sql_event_handlers handlers(*statement.source, statement.text);
    run_sql_statement(statement, bind_hash, binds, offset, limit, handlers);
    // Tests got_cell, not the text: an empty cell still gives a non-null result and so does not
    // trigger the default.
    return {handlers.got_cell ? &handlers.result : nullptr, default_value};
}
