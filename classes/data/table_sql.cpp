// sql of the table class and its result receiver.
#include "classes/data/table_sql.h"

#include "classes/data/sql_statement.h"
#include "classes/data/table_methods.h"
#include "classes/data/vtable.h"
#include "engine/call_params.h"
#include "engine/request.h"

namespace {

// A tainted string of length bytes of text; a length of 0 is the empty
// string whatever text holds.
const String* result_text(const char* text, size_t length) {
    return length ? new String(text, length, L_TAINTED) : new String();
}

}  // namespace

// The driver goes on in its own frames after a receiver returns, so no
// exception may leave these operations: each becomes the failure that stops
// the query.

bool Table_sql_event_handlers::add_column(SQL_Failure& failure, const char* name, size_t length) {
    try {
        columns.push(result_text(name, length));
    } catch (...) {
        return stop_query(failure, nullptr, "exception occured in Table_sql_event_handlers::add_column");
    }
    return false;
}

bool Table_sql_event_handlers::before_rows(SQL_Failure& failure) {
    try {
        table = new Table(&columns, 3);
        column_count = columns.count();
    } catch (...) {
        return stop_query(failure, nullptr, "exception occured in Table_sql_event_handlers::before_rows");
    }
    return false;
}

bool Table_sql_event_handlers::add_row(SQL_Failure& failure) {
    if (!table)
        return stop_query(failure, nullptr, "exception occured in Table_sql_event_handlers::add_row");
    try {
        current_row = new Table_row(column_count);
        table->push(current_row);
    } catch (...) {
        return stop_query(failure, nullptr, "exception occured in Table_sql_event_handlers::add_row");
    }
    return false;
}

bool Table_sql_event_handlers::add_row_cell(SQL_Failure& failure, const char* text, size_t length) {
    if (!current_row)
        return stop_query(failure, nullptr, "exception occured in Table_sql_event_handlers::add_row_cell");
    try {
        current_row->push(result_text(text, length));
    } catch (...) {
        return stop_query(failure, nullptr, "exception occured in Table_sql_event_handlers::add_row_cell");
    }
    return false;
}

void table_sql(Request& request, Call_params& params) {
    Value& code = params.check_junction(0, true, "statement must be code");
    Sql_query_options options = read_sql_query_options(request, params, 1, false);
    Sql_statement statement = evaluate_sql_statement(request, code);
    VTable& self = self_vtable(request);
    Table_sql_event_handlers handlers;
    run_sql_statement(statement, options.bind_hash, options.binds, options.offset, options.limit, handlers);
    self.set_table(handlers.table ? *handlers.table : *new Table(nullptr, 0));
}
