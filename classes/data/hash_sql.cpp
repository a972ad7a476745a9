// hash:sql and the receiver of its query results.
#include "classes/data/hash_sql.h"

#include <cmath>
#include <cstring>

#include "classes/data/hash_class.h"
#include "classes/data/method_options.h"
#include "classes/data/sql_statement.h"
#include "classes/data/vtable.h"
#include "core/exception.h"
#include "core/vbool.h"
#include "core/vhash.h"
#include "core/vstring.h"
#include "engine/call_params.h"
#include "engine/request.h"

namespace {

// Runs an SQL query and turns its rows into pairs of the hash the method was called on. hash_sql
// reads the options, evaluates the statement and empties the hash, then passes a
// Hash_sql_event_handlers to run_sql_statement, which drives the rest through callbacks.
// before_rows fixes the column count that every later cell relies on. The first cell of a row
// picks the key and prepares row_hash_ or row_cells_, and the following cells go into what it
// prepared, so cells must arrive in column order.
const char* const runtime_type = "zorvel.runtime";

// The settings of one call, from the options hash.
struct Hash_sql_options {
    HashStringValue* bind_hash = nullptr;
    Sql_bind_array binds;
    uint64_t limit = SQL_Driver::unlimited_rows;
    uint64_t offset = 0;
    bool distinct = false;
    Hash_sql_event_handlers::Type type = Hash_sql_event_handlers::TYPE_HASH;
};

Hash_sql_event_handlers::Type read_type(Request& request, Value& option) {
    const String* text = request.evaluate_to_value(option).to_string();
    if (!text)
        throw Exception(runtime_type, nullptr, "'type' must be hash");
    if (name_is(*text, "hash"))
        return Hash_sql_event_handlers::TYPE_HASH;
    if (name_is(*text, "string"))
        return Hash_sql_event_handlers::TYPE_STRING;
    if (name_is(*text, "table"))
        return Hash_sql_event_handlers::TYPE_TABLE;
    throw Exception(runtime_type, text, "must be 'hash', 'table' or 'string'");
}

// Without an options hash the defaults stand: no binds, no row limit, offset 0, not distinct, type
// hash. The running count found goes to check_options_count at the end, so a new option must be
// taken before that call.
Hash_sql_options read_options(Request& request, Call_params& params) {
    Hash_sql_options settings;
    HashStringValue* options = options_hash_param(params, 1);
    if (!options)
        return settings;
    int found = 0;
    // A bind value without a hash form leaves bind_hash null and binds empty, as if the option had
    // not been given.
    if (Value* binds = take_option(*options, "bind", found))
        if ((settings.bind_hash = binds->to_hash()))
            settings.binds = make_sql_binds(*settings.bind_hash);
    if (Value* limit = take_option(*options, "limit", found))
        settings.limit = sql_limit_rows(request.evaluate_to_value(*limit).to_double());
    if (Value* offset = take_option(*options, "offset", found))
        settings.offset = sql_offset_rows(request.evaluate_to_value(*offset).to_double());
    if (Value* distinct = take_option(*options, "distinct", found))
        settings.distinct = request.evaluate_to_value(*distinct).to_bool();
    if (Value* type = take_option(*options, "type", found))
        settings.type = read_type(request, *type);
    check_options_count(*options, found);
    return settings;
}

}  // namespace

Hash_sql_event_handlers::Hash_sql_event_handlers(const String& statement, const char* statement_text, bool distinct,
                                                 HashStringValue& target, Type type)
    : statement_(statement),
      statement_text_(statement_text),
      statement_length_(strlen(statement_text)),
      distinct_(distinct),
      target_(target),
      type_(type) {}

// An exception becomes a filled failure here, so none passes through the driver that made the
// call.
bool Hash_sql_event_handlers::add_column(SQL_Failure& failure, const char* name, size_t length) {
    try {
        columns_.push(new String(name, length, L_TAINTED));
        return false;
    } catch (...) {
        return stop_query(failure, nullptr, "exception occured in Hash_sql_event_handlers::add_column");
    }
}

bool Hash_sql_event_handlers::before_rows(SQL_Failure& failure) {
    if (columns_.count() == 0)
        return stop_query(failure, runtime_type, "no columns");
    if (type_ == TYPE_STRING && columns_.count() > 2)
        return stop_query(failure, runtime_type, "only 2 columns allowed for $.type[string].");
    column_count_ = columns_.count();
    // These two types get an empty table holding just the columns. start_row copies it for each
    // new key of type table, so every such table has the same columns.
    if (type_ == TYPE_STRING || type_ == TYPE_TABLE) {
        Table_columns* columns = new Table_columns(column_count_);
        for (const String* column : columns_)
            columns->push(column);
        row_template_ = new Table(columns, 0);
    }
    // A single column overrides the type: store_row_cell tests this flag before it looks at type_.
    one_column_ = column_count_ == 1;
    return false;
}

bool Hash_sql_event_handlers::add_row(SQL_Failure&) {
    cell_index_ = 0;
    return false;
}

bool Hash_sql_event_handlers::add_row_cell(SQL_Failure& failure, const char* text, size_t length) {
    try {
        const String& cell = *new String(text, length, L_TAINTED);
        bool stopped = store_row_cell(failure, cell);
        // The index moves on after the cell is stored, so store_row_cell sees 0 for the key. It
        // also advances for cells that are dropped.
        ++cell_index_;
        return stopped;
    } catch (...) {
        return stop_query(failure, nullptr, "exception occured in Hash_sql_event_handlers::add_row_cell");
    }
}

// The first cell of a row: the key, under which the row's value is stored
// unless the key is there already.
bool Hash_sql_event_handlers::start_row(SQL_Failure& failure, const String& key) {
    Value* present = target_.get(key.chars());
    row_key_ = &key;
    row_ignored_ = false;
    // A repeated key continues only for distinct with type table, where the row joins the key's
    // table. For rows (a,1) and (a,2), distinct tables give one table of two rows under a,
    // distinct hashes or strings keep the 1 and skip the second row, and without distinct the
    // query stops.
    if (present && !(distinct_ && type_ == TYPE_TABLE)) {
        if (!distinct_)
            return stop_query(failure, runtime_type, "duplicate key");
        row_ignored_ = true;
        return false;
    }
    switch (type_) {
    case TYPE_HASH: {
        VHash* row = new VHash();
        row_hash_ = row;
        target_.put(key.chars(), row);
        return false;
    }
    case TYPE_STRING: target_.put(key.chars(), new VString()); return false;
    case TYPE_TABLE: {
        // The target was emptied before the query, so a value present here is a table that an
        // earlier row of this query stored.
        Table* table = present ? present->to_table() : new Table(*row_template_, Table_options());
        if (!present)
            target_.put(key.chars(), new VTable(*table));
        row_cells_ = new Table_row(column_count_);
        row_cells_->push(&key);
        // The row enters the table holding just its key cell; store_row_cell adds the others
        // through row_cells_.
        table->push(row_cells_);
        return false;
    }
    }
    return false;
}

bool Hash_sql_event_handlers::store_row_cell(SQL_Failure& failure, const String& cell) {
    if (one_column_) {
        if (target_.get(cell.chars()))
            return distinct_ ? false : stop_query(failure, runtime_type, "duplicate key");
        target_.put(cell.chars(), &VBool::get(true));
        return false;
    }
    if (cell_index_ == 0)
        return start_row(failure, cell);
    // The bound keeps columns_[cell_index_] below within the reported columns.
    if (row_ignored_ || cell_index_ >= column_count_)
        return false;
    switch (type_) {
    case TYPE_HASH:
        // The key column is not repeated inside the row's hash: with columns id, name, age, the
        // row 7, Ann, 30 stores name and age under 7. Type table does keep the key cell in its
        // row.
        static_cast<VHash*>(row_hash_)->modifiable_hash().put(columns_[cell_index_]->chars(), new VString(cell));
        return false;
    case TYPE_STRING: target_.put(row_key_->chars(), new VString(cell)); return false;
    case TYPE_TABLE: row_cells_->push(&cell); return false;
    }
    return false;
}

void hash_sql(Request& request, Call_params& params) {
    Value& statement = params.check_junction(0, true, "statement must be code");
    Hash_sql_options settings = read_options(request, params);
    Sql_statement query = evaluate_sql_statement(request, statement);
    VHash& self = self_hash(request);
    HashStringValue& target = self.modifiable_hash();
    // Clearing comes after the options and the statement are evaluated, so an error there leaves
    // the old pairs in place and the statement can still read them. A query that fails later does
    // not bring them back.
    target.clear();
    Hash_sql_event_handlers handlers(*query.source, query.text, settings.distinct, target, settings.type);
    run_sql_statement(query, settings.bind_hash, settings.binds, settings.offset, settings.limit, handlers);
}
