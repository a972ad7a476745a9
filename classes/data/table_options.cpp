// The pieces every table native uses: its self's table, the evaluation of
// option values given as code, and the row-selection options that copies,
// searches and joins read.
#include "classes/data/table_methods.h"

#include <cstdint>

#include "classes/data/vtable.h"
#include "core/exception.h"
#include "engine/call_params.h"
#include "engine/request.h"

// Handles input common to the table natives: it finds the table behind the current self, evaluates
// options written as code, and turns an options hash into a row selection. The selection reader
// counts the options it knows and compares that with the hash's size, so an unknown key raises an
// error.
const Table_option_names& table_option_names() {
    // Built on the first call and never destroyed, so the string references in it stay valid for
    // the life of the process.
    static const Table_option_names* made = new Table_option_names{
        *new String("limit", L_CLEAN), *new String("offset", L_CLEAN), *new String("distinct", L_CLEAN),
        *new String("type", L_CLEAN),  *new String("reverse", L_CLEAN),
    };
    return *made;
}

VTable& self_vtable(Request& request) {
    // The pointer form of the cast gives null on a mismatch instead of throwing std::bad_cast, so
    // the error raised is the runtime's own.
    VTable* self = dynamic_cast<VTable*>(&request.current_self());
    if (!self)
        throw Exception("zorvel.runtime", nullptr, "getting unset vtable value");
    return *self;
}

Table& self_table(Request& request) { return self_vtable(request).table(); }

Value& option_value(Request& request, Value& value) {
    return is_code_value(value) ? request.evaluate_to_value(value) : value;
}

size_t limit_option(Request& request, Value& value) {
    // A value of -1 becomes the largest size_t.
    return static_cast<size_t>(static_cast<int64_t>(option_value(request, value).to_int()));
}

Table_options read_table_options(Request& request, Call_params& params, int index, const Table& table,
                                 bool& found) {
    Table_options options;
    found = false;
    if (params.count() <= index)
        return options;
    HashStringValue* hash = params[index].to_hash();
    if (!hash)
        return options;
    found = true;
    const Table_option_names& names = table_option_names();
    int read = 0;
    // Kept for the reverse option below, which must tell a given offset, even 0, from a missing
    // one.
    Value* offset = hash->get(names.offset.chars());
    if (offset) {
        ++read;
        Value& value = option_value(request, *offset);
        if (value.holds_string()) {
            const String& text = *value.to_string();
            if (!name_is(text, "cur"))
                throw Exception("zorvel.runtime", &text, "must be 'cur' string or expression");
            options.offset = table.current();
        } else {
            // Sign-extended: a negative offset lies past every row.
            options.offset = static_cast<size_t>(static_cast<int64_t>(value.to_int()));
        }
    }
    if (Value* limit = hash->get(names.limit.chars())) {
        ++read;
        options.limit = limit_option(request, *limit);
    }
    if (Value* reverse = hash->get(names.reverse.chars())) {
        ++read;
        options.reverse = option_value(request, *reverse).to_bool();
        // A reversed selection without an offset starts at the last row: with 5 rows the offset
        // becomes 4.
        if (options.reverse && !offset)
            options.offset = table.count() - 1;
    }
    if (read != hash->count())
        throw Exception("zorvel.runtime", nullptr, "called with invalid option");
    return options;
}

Table& empty_copy_of(const Table& table) {
    // A limit of 0 makes the copying constructor take no rows.
    Table_options none;
    none.limit = 0;
    return *new Table(table, none);
}
