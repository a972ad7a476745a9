// The table class: the class object of table values, the registration of
// its methods, and the methods that count and navigate rows (count, line,
// offset, menu), search them (locate, select) and reshape them (flip,
// columns, join). The text forms (create, load, save, append), sort and hash
// live in their own files beside this one.
#include "classes/data/table.h"

#include <cstdint>

#include "classes/data/method_options.h"
#include "classes/data/table_methods.h"
#include "classes/data/table_sql.h"
#include "classes/data/vtable.h"
#include "core/exception.h"
#include "core/vbool.h"
#include "core/vint.h"
#include "engine/builtin_classes.h"
#include "engine/call_params.h"
#include "engine/loop_body.h"
#include "engine/request.h"

namespace {

void table_count(Request& request, Call_params&) {
    request.write_result(*new VInt(static_cast<int32_t>(self_table(request).count())));
}

void table_line(Request& request, Call_params&) {
    request.write_result(*new VInt(static_cast<int32_t>(self_table(request).current() + 1)));
}

// Without parameters: the current row's index. With an amount: a move
// relative to the current row, or with the whence "set" from the first
// row, wrapping around the table.
void table_offset(Request& request, Call_params& params) {
    Table& table = self_table(request);
    if (params.count() == 0) {
        request.write_result(*new VInt(static_cast<int32_t>(table.current())));
        return;
    }
    bool absolute = false;
    int amount_index = 0;
    if (params.count() == 2) {
        const String& whence = params.as_string(0, "whence must be string");
        if (name_is(whence, "set"))
            absolute = true;
        else if (!name_is(whence, "cur"))
            throw Exception("zorvel.runtime", &whence, "is invalid whence, valid are 'cur' or 'set'");
        amount_index = 1;
    }
    table.offset(absolute, params.to_int(request, amount_index, "offset must be expression"));
}

// The body once per row, each row current in turn. The rows are those the
// table had when the loop began, of the table self held then: the body may
// give self another table. The current row comes back when the loop ends
// normally (or by break).
void table_menu(Request& request, Call_params& params) {
    Value& body = params.check_junction(0, true, "body must be code");
    Table& table = self_table(request);
    Loop_depth_guard depth(request);
    Loop_body loop(request, body, optional_separator(params, 1));
    size_t saved = table.current();
    size_t count = table.count();
    for (size_t row = 0; row < count; ++row) {
        table.set_current(row);
        if (loop.run_round())
            break;
    }
    table.set_current(saved);
}

// The first chosen row for which the expression is true stays current;
// without one the current row comes back.
bool locate_by_expression(Request& request, Table& table, Value& expression, const Table_options& options) {
    size_t saved = table.current();
    size_t count = table.chosen_count(options);
    for (size_t step = 0; step < count; ++step) {
        table.set_current(table.chosen_row(options, step));
        if (request.evaluate(expression, false).as_value().to_bool())
            return true;
    }
    table.set_current(saved);
    return false;
}

void table_locate(Request& request, Call_params& params) {
    Table& table = self_table(request);
    bool found_options;
    if (is_code_value(params[0])) {
        Table_options options = read_table_options(request, params, 1, table, found_options);
        if (params.count() != 1 + (found_options ? 1 : 0))
            throw Exception("zorvel.runtime", nullptr,
                            "locate by expression only has parameters: expression and, maybe, options");
        request.write_result(VBool::get(locate_by_expression(request, table, params[0], options)));
        return;
    }
    const char* count_message = "locate by name has parameters: name, value and, maybe, options";
    const String& name = params.as_string(0, "column name must be string");
    if (params.count() < 2)
        throw Exception("zorvel.runtime", nullptr, count_message);
    const String& value = params.as_string(1, "value must be string");
    Table_options options = read_table_options(request, params, 2, table, found_options);
    if (params.count() != 2 + (found_options ? 1 : 0))
        throw Exception("zorvel.runtime", nullptr, count_message);
    request.write_result(VBool::get(table.locate_by_name(name, value, options)));
}

// The options of select: how many true rows to take (compared unsigned, so
// a negative limit takes all), how many true rows to pass over first, and
// whether to walk from the last row.
struct Select_options {
    size_t limit;
    int64_t offset = 0;
    bool reverse = false;
};

Select_options read_select_options(Request& request, Call_params& params, const Table& table) {
    Select_options options;
    options.limit = table.count();
    HashStringValue* hash = options_hash_param(params, 1);
    if (!hash)
        return options;
    const Table_option_names& names = table_option_names();
    int read = 0;
    if (Value* limit = hash->get(names.limit.chars())) {
        ++read;
        options.limit = limit_option(request, *limit);
    }
    if (Value* offset = hash->get(names.offset.chars())) {
        ++read;
        options.offset = option_value(request, *offset).to_int();
    }
    if (Value* reverse = hash->get(names.reverse.chars())) {
        ++read;
        options.reverse = option_value(request, *reverse).to_bool();
    }
    check_options_count(*hash, read);
    return options;
}


void table_select(Request& request, Call_params& params) {
    Value& condition = params[0];
    const char* condition_message = "condition must be number, bool or expression";
    if (!condition.holds_expr_result() && !is_code_value(condition))
        params.fail(0, condition_message);
    Table& table = self_table(request);
    Select_options options = read_select_options(request, params, table);
    Table& result = empty_copy_of(table);
    size_t saved = table.current();
    size_t count = table.count();
    int64_t seen = 0;
    for (size_t step = 0; step < count && result.count() < options.limit; ++step) {
        size_t row = options.reverse ? count - 1 - step : step;
        table.set_current(row);
        if (!params.as_expression(request, 0, condition_message).to_bool())
            continue;
        if (++seen > options.offset)
            result.push(table.get(row));
    }
    table.set_current(saved);
    request.write_result(*new VTable(result));
}

// A nameless table with one row per column: row i holds every row's cell i,
// empty where a row is shorter.
void table_flip(Request& request, Call_params&) {
    Table& table = self_table(request);
    Table& flipped = *new Table(nullptr, 3);
    if (table.count()) {
        size_t width = table.columns() ? table.columns()->count() : table.get(0)->count();
        for (size_t column = 0; column < width; ++column) {
            Table_row& cells = *new Table_row(table.count());
            for (const Table_row* row : table)
                cells.push(column < row->count() && row->get(column) ? row->get(column) : new String());
            flipped.push(&cells);
        }
    }
    request.write_result(*new VTable(flipped));
}

const String& column_text() {
    static const String& made = *new String("column", L_CLEAN);
    return made;
}

void table_columns(Request& request, Call_params& params) {
    const String& name = params.count() ? params.as_string(0, "column name must be string") : column_text();
    Table& table = self_table(request);
    Table_columns& columns = *new Table_columns();
    columns.push(&name);
    Table& result = *new Table(&columns, table.columns() ? table.columns()->count() : 0);
    if (table.columns())
        for (const String* column : *table.columns()) {
            Table_row& cells = *new Table_row(1);
            cells.push(column);
            result.push(&cells);
        }
    request.write_result(*new VTable(result));
}

// What join carries from row to row: the destination and, for a named one,
// the source column of each destination column, found on the first row.
struct Join_context {
    Table& destination;
    Array<int>* source_columns;
};

void join_row(Table& source, void* argument) {
    Join_context& context = *static_cast<Join_context*>(argument);
    Table_row* row = source.get(source.current());
    const Table_columns* names = context.destination.columns();
    if (!names) {
        context.destination.push(row);
        return;
    }
    if (!context.source_columns) {
        context.source_columns = new Array<int>(names->count());
        for (const String* name : *names)
            context.source_columns->push(source.column_index(*name, false));
    }
    Table_row& cells = *new Table_row(names->count());
    for (int column : *context.source_columns) {
        const String* cell =
            column >= 0 && static_cast<size_t>(column) < row->count() ? row->get(static_cast<size_t>(column)) : nullptr;
        cells.push(cell ? cell : new String());
    }
    context.destination.push(&cells);
}

void table_join(Request& request, Call_params& params) {
    Table& table = self_table(request);
    Table* source = params.check_junction(0, false, "table ref must not be code").to_table();
    if (!source)
        throw Exception("zorvel.runtime", nullptr, "source is not a table");
    bool found_options;
    Table_options options = read_table_options(request, params, 1, *source, found_options);
    if (params.count() != 1 + (found_options ? 1 : 0))
        throw Exception("zorvel.runtime", nullptr, "invalid extra parameter");
    if (source == &table)
        throw Exception("zorvel.runtime", nullptr, "source and destination are same table");
    Join_context context{table, nullptr};
    source->for_each(join_row, &context, options);
}

Methoded* make_table_class() { return &table_class_object(); }

Builtin_class_provider provider(BUILTIN_TABLE, make_table_class);

}  // namespace

MTable::MTable() : Methoded("table") {
    const Method::Call_type dynamic = Method::CT_DYNAMIC;
    register_native("create", dynamic, table_create, 1, 3);
    register_native("set", dynamic, table_create, 1, 3);
    register_native("load", dynamic, table_load, 1, 3);
    register_native("save", dynamic, table_save, 1, 3);
    register_native("count", dynamic, table_count, 0, 0);
    register_native("line", dynamic, table_line, 0, 0);
    register_native("offset", dynamic, table_offset, 0, 2);
    register_native("menu", dynamic, table_menu, 1, 2);
    register_native("hash", dynamic, table_hash, 1, 3);
    register_native("sort", dynamic, table_sort, 1, 2);
    register_native("locate", dynamic, table_locate, 1, 3);
    register_native("flip", dynamic, table_flip, 0, 0);
    register_native("append", dynamic, table_append, 1, 1);
    register_native("join", dynamic, table_join, 1, 2);
    register_native("sql", dynamic, table_sql, 1, 2);
    register_native("columns", dynamic, table_columns, 0, 1);
    register_native("select", dynamic, table_select, 1, 2);
}

Value* MTable::new_instance(Pool&) { return new VTable(); }

MTable& table_class_object() {
    static MTable* made = nullptr;
    if (!made) {
        made = new MTable();
        table_class = made;
    }
    return *made;
}
