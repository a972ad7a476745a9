// sql of the table class: a statement run on the request's current SQL
// connection whose result set becomes the table value's table, and its
// result receiver, which builds that table from the driver's events.
#ifndef ZORVEL_CLASSES_DATA_TABLE_SQL_H
#define ZORVEL_CLASSES_DATA_TABLE_SQL_H

#include "core/table.h"
#include "services/sql_driver.h"

class Call_params;
class Request;

// Builds a table from a result set: the columns named as they arrive, a
// table made with them before the first row, each row appended as it
// starts. Names and cells are tainted strings of exactly the lengths the
// driver gives. table stays null when the statement gave no result set. An
// exception inside an operation stops the query with a failure of no type,
// "exception occured in Table_sql_event_handlers::<operation>"; a row or
// cell the driver sends before before_rows or add_row stops it the same way.
class Table_sql_event_handlers : public SQL_Driver_query_event_handlers {
public:
    bool add_column(SQL_Failure& failure, const char* name, size_t length) override;
    bool before_rows(SQL_Failure& failure) override;
    bool add_row(SQL_Failure& failure) override;
    bool add_row_cell(SQL_Failure& failure, const char* text, size_t length) override;

    Table_columns& columns = *new Table_columns();
    size_t column_count = 0;
    Table_row* current_row = nullptr;
    Table* table = nullptr;
};

// ^table.sql{statement}[options]: options bind, limit and offset; self's
// table becomes the result set, or an empty nameless table when the
// statement gave none. A failing query leaves self and the bind hash as
// they were.
void table_sql(Request& request, Call_params& params);

#endif
