// ^table.hash[key][value fields][options]: a hash of the rows by a key
// column or a key maker. Each key maps to a hash of the value fields (the
// default), to the text of one value field (type string), or to a table of
// the rows with that key (type table, which shares the row objects).
#include "classes/data/table_methods.h"
#include "classes/data/vtable.h"
#include "core/exception.h"
#include "core/vhash.h"
#include "core/vstring.h"
#include "engine/call_params.h"
#include "engine/request.h"

namespace {

// Turns the rows of the current self's table into a hash and writes it as the request's result.
// The entry function at the end reads the parameters into options, value column indexes and either
// a key maker or a key column, then hands them to a builder that walks the rows once. For each row
// the builder gets a key, skips the row when there is none, and stores the row under the key in
// the form the options select. The walk moves the table's current row, which a key maker may
// depend on, and puts it back after the last row.
enum Hash_type { HASH_OF_HASHES = 0, HASH_OF_STRINGS = 1, HASH_OF_TABLES = 2 };

struct Hash_options {
    Hash_type type = HASH_OF_HASHES;
    bool distinct = false;
    // Set only together with distinct and HASH_OF_TABLES; kept apart so that a type option given
    // as well can be refused.
    bool distinct_tables = false;
};

// Counts the options it recognises in read and compares that with the size of the hash at the end.
// A hash with distinct and one unknown key has read 1 against a count of 2 and raises.
Hash_options read_hash_options(Request& request, HashStringValue& hash) {
    const Table_option_names& names = table_option_names();
    Hash_options options;
    int read = 0;
    if (Value* distinct = hash.get(names.distinct.chars())) {
        ++read;
        Value& value = option_value(request, *distinct);
        if (value.holds_string()) {
            if (!name_is(*value.to_string(), "tables"))
                throw Exception("zorvel.runtime", value.to_string(), "must be 'tables' or true/false");
            options.distinct = options.distinct_tables = true;
            options.type = HASH_OF_TABLES;
        } else {
            options.distinct = value.to_bool();
        }
    }
    if (Value* type = hash.get(names.type.chars())) {
        ++read;
        // Refused even when the type is "table" and so agrees with what distinct has already
        // chosen.
        if (options.distinct_tables)
            throw Exception("zorvel.runtime", nullptr, "you can't specify $.distinct[tables] and $.type[] together");
        Value& value = option_value(request, *type);
        if (!value.holds_string())
            throw Exception("zorvel.runtime", nullptr, "'type' must be hash");
        const String& text = *value.to_string();
        if (name_is(text, "hash"))
            options.type = HASH_OF_HASHES;
        else if (name_is(text, "string"))
            options.type = HASH_OF_STRINGS;
        else if (name_is(text, "table"))
            options.type = HASH_OF_TABLES;
        else
            throw Exception("zorvel.runtime", &text, "must be 'hash', 'table' or 'string'");
    }
    if (read != hash.count())
        throw Exception("zorvel.runtime", nullptr, "called with invalid option");
    return options;
}

// The column indexes of the value fields: one named by a string, one per row
// of a table (by the row's first cell), or every column of the table.
Array<int>& value_columns(Call_params& params, int index, const Table& table) {
    Array<int>& columns = *new Array<int>();
    // A negative index means the call named no value fields, so every column is taken, the key
    // column included. For a hash of tables the list goes unused, since whole rows are stored.
    if (index < 0) {
        for (size_t i = 0; i < table.columns()->count(); ++i)
            columns.push(static_cast<int>(i));
        return columns;
    }
    Value& fields = params[index];
    if (is_code_value(fields))
        params.fail(index, "value field(s) must not be code");
    if (fields.holds_string()) {
        columns.push(table.column_index(*fields.to_string(), true));
        return columns;
    }
    Table* names = fields.to_table();
    if (!names)
        throw Exception("zorvel.runtime", nullptr, "value field(s) must be string or table");
    for (const Table_row* row : *names) {
        // A row without cells names no column.
        const String* name = row->count() ? row->get(0) : nullptr;
        columns.push(table.column_index(name ? *name : *new String(), true));
    }
    return columns;
}

// Builds the hash row by row with the table's current row on each.
class Hash_builder {
public:
    // Keeps references to the columns and options, so both must outlive the builder.
    Hash_builder(Request& request, Table& table, Value* key_maker, int key_column, Array<int>& columns,
                 const Hash_options& options)
        : request_(request),
          table_(table),
          key_maker_(key_maker),
          key_column_(key_column),
          columns_(columns),
          options_(options),
          result_(*new VHash()),
          elements_(result_.modifiable_hash()) {}

    VHash& build() {
        size_t saved = table_.current();
        for (size_t row = 0; row < table_.count(); ++row) {
            // Must come before row_key, so that the key maker is evaluated with this row as the
            // current one.
            table_.set_current(row);
            const String* key = row_key(*table_.get(row));
            if (key)
                add(*key, *table_.get(row));
        }
        table_.set_current(saved);
        result_.take_default();
        return result_;
    }

private:
    Request& request_;
    Table& table_;
    Value* key_maker_;
    // It is -1 when there is a key maker; row_key then returns before using it.
    int key_column_;
    Array<int>& columns_;
    const Hash_options& options_;
    // Must stay declared before elements_: members are initialised in declaration order, and
    // elements_ is obtained from result_.
    VHash& result_;
    HashStringValue& elements_;

    // The key maker's text, else the key column's cell; null (the row is
    // skipped) when the row has no cell there.
    const String* row_key(const Table_row& row) {
        if (key_maker_) {
            return &request_.evaluate(*key_maker_, true).text_or_throw();
        }
        if (static_cast<size_t>(key_column_) >= row.count())
            return nullptr;
        return row.get(static_cast<size_t>(key_column_));
    }

    const String* cell(const Table_row& row, int column) const {
        return static_cast<size_t>(column) < row.count() ? row.get(static_cast<size_t>(column)) : nullptr;
    }

    // With keys a, b, a and distinct set, a hash of tables holds rows 0 and 2 under a, while the
    // other two types keep row 0 and drop row 2. Without distinct the third row raises "duplicate
    // key" for every type.
    void add(const String& key, Table_row& row) {
        if (options_.type == HASH_OF_TABLES) {
            Value* found = elements_.get(key.chars());
            if (!found) {
                found = new VTable(empty_copy_of(table_));
                elements_.put(key.chars(), found);
            } else if (!options_.distinct) {
                fail_duplicate(key);
            }
            // Pushes the address of the source table's own row, not a copy, which is why row is
            // taken as non-const.
            found->to_table()->push(&row);
            return;
        }
        if (elements_.get(key.chars())) {
            if (!options_.distinct)
                fail_duplicate(key);
            return;
        }
        elements_.put(key.chars(), options_.type == HASH_OF_STRINGS ? string_value(row) : hash_value(row));
    }

    // Relies on table_hash having checked that there is exactly one value column. A row too short
    // for it gives an empty string, so its key still appears in the result, whereas hash_value
    // leaves such a field out.
    Value* string_value(const Table_row& row) const {
        const String* text = cell(row, columns_.get(0));
        return new VString(text ? *text : *new String());
    }

    // The value fields by column name; cells a short row lacks are left out.
    Value* hash_value(const Table_row& row) const {
        VHash& fields = *new VHash();
        HashStringValue& elements = fields.modifiable_hash();
        for (int column : columns_)
            if (const String* text = cell(row, column))
                elements.put(table_.columns()->get(static_cast<size_t>(column))->chars(), new VString(*text));
        return &fields;
    }

    [[noreturn]] static void fail_duplicate(const String& key) {
        throw Exception("zorvel.runtime", &key, "duplicate key");
    }
};

}  // namespace

void table_hash(Request& request, Call_params& params) {
    Table& table = self_table(request);
    // A table without column names gives an empty hash before any parameter is looked at, so the
    // code below can use columns() without a null check.
    if (!table.columns() || table.columns()->is_empty()) {
        request.write_result(*new VHash());
        return;
    }
    int count = params.count();
    // Code is allowed as the first parameter, where it is the key maker, so the check starts at
    // two parameters. With three, value_columns checks the middle one.
    if (count > 1 && is_code_value(params[count - 1]))
        params.fail(count - 1, "param must not be code");
    int fields_index = -1;
    Hash_options options;
    // The second of two parameters is taken as options when it has a hash form, and as value
    // fields otherwise. With three, the order is fixed: fields, then options.
    if (count == 2) {
        if (HashStringValue* hash = params[1].to_hash())
            options = read_hash_options(request, *hash);
        else
            fields_index = 1;
    } else if (count == 3) {
        HashStringValue* hash = params[2].to_hash();
        if (!hash)
            throw Exception("zorvel.runtime", nullptr, "options must be hash");
        options = read_hash_options(request, *hash);
        fields_index = 1;
    }
    // Can only happen with three parameters, since two give either fields or options, and the
    // default type is a hash of hashes.
    if (fields_index >= 0 && options.type == HASH_OF_TABLES)
        throw Exception("zorvel.runtime", nullptr,
                        "you can't specify value field(s) with option $.distinct[tables] or $.type[tables]");
    Array<int>& columns = value_columns(params, fields_index, table);
    if (options.type == HASH_OF_STRINGS) {
        if (fields_index < 0)
            throw Exception("zorvel.runtime", nullptr, "you must specify one value field with option $.type[string]");
        // A table of fields with two rows yields two indexes and is refused here; string_value
        // reads only the first.
        if (columns.count() != 1)
            throw Exception("zorvel.runtime", nullptr,
                            "you can specify only one value field with option $.type[string]");
    }
    Value* key_maker = is_code_value(params[0]) ? &params[0] : nullptr;
    int key_column = key_maker ? -1 : table.column_index(params[0].string_or_throw(), true);
    request.write_result(Hash_builder(request, table, key_maker, key_column, columns, options).build());
}
