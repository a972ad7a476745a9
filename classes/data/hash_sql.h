// hash:sql fills a hash from an SQL query: the first column of each row is
// the key; the rest of the row becomes a hash of columns (type hash), the
// text of the second column (type string) or a row of a table that
// collects every row of that key (type table); a one-column result gives
// every key the value true. Hash_sql_event_handlers is the receiver the
// SQL driver reports the result to.
#ifndef ZORVEL_CLASSES_DATA_HASH_SQL_H
#define ZORVEL_CLASSES_DATA_HASH_SQL_H

#include <cstddef>
#include <cstdint>

#include "core/table.h"
#include "core/value.h"
#include "services/sql_driver_manager.h"

class Call_params;
class Request;

class Hash_sql_event_handlers : public SQL_Driver_query_event_handlers {
public:
    // What each key's value is made of.
    enum Type { TYPE_HASH = 0, TYPE_STRING = 1, TYPE_TABLE = 2 };

    // statement_text: the statement as NUL-terminated bytes, kept for the
    // query; target: the emptied hash to fill.
    Hash_sql_event_handlers(const String& statement, const char* statement_text, bool distinct,
                            HashStringValue& target, Type type);

    // The driver's calls, in its order: each column, then before_rows once,
    // then per row add_row and its cells. Each answers false to go on, or
    // true after filling failure to stop the query. Texts live in the
    // collected heap and are kept without copying.
    bool add_column(SQL_Failure& failure, const char* name, size_t length) override;
    bool before_rows(SQL_Failure& failure) override;
    bool add_row(SQL_Failure& failure) override;
    bool add_row_cell(SQL_Failure& failure, const char* text, size_t length) override;

    const String& statement() const { return statement_; }
    const char* statement_text() const { return statement_text_; }
    size_t statement_length() const { return statement_length_; }

private:
    const String& statement_;
    const char* statement_text_;
    size_t statement_length_;
    bool distinct_;
    HashStringValue& target_;
    // The value the current row fills: a hash (type hash), the key's table
    // row (type table); null while a repeated key's cells go nowhere and
    // for type string, whose value is stored whole under row_key_.
    Value* row_hash_ = nullptr;
    Table_row* row_cells_ = nullptr;
    const String* row_key_ = nullptr;
    bool row_ignored_ = false;
    size_t cell_index_ = 0;
    Array<const String*> columns_;
    bool one_column_ = false;
    Type type_;
    size_t column_count_ = 0;
    Table* row_template_ = nullptr;

    bool store_row_cell(SQL_Failure& failure, const String& cell);
    bool start_row(SQL_Failure& failure, const String& key);
};

// ^hash.sql{statement}[options]: the method of the hash class.
void hash_sql(Request& request, Call_params& params);

#endif
