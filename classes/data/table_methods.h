// What the natives of the table class share across their files: the table
// of the current self, option values, the row-selection options, and the
// natives defined beside table.cpp (text forms, sort, hash).
#ifndef ZORVEL_CLASSES_DATA_TABLE_METHODS_H
#define ZORVEL_CLASSES_DATA_TABLE_METHODS_H

#include "core/table.h"

class Call_params;
class Request;
class String;
class VTable;
class Value;

// The current self as a table value. A self that is no table value (an
// object of a script class derived from table) counts as unset: "getting
// unset vtable value".
VTable& self_vtable(Request& request);
// Its table; unset raises "getting unset vtable value".
Table& self_table(Request& request);

// An option's value: code is evaluated (its value, or its text as a string).
Value& option_value(Request& request, Value& value);

// A limit option: the value (evaluated when code) as an int, sign-extended,
// so that a negative limit means every row.
size_t limit_option(Request& request, Value& value);

// The row selection of an options hash at index: "offset" (a number or
// "cur"), "limit" and "reverse"; the defaults when there is no such
// parameter or it has no hash form, with found cleared. Unknown keys raise
// "called with invalid option".
Table_options read_table_options(Request& request, Call_params& params, int index, const Table& table,
                                 bool& found);

// An empty table sharing a table's columns and name index.
Table& empty_copy_of(const Table& table);

// The process-wide option names.
struct Table_option_names {
    const String& limit;
    const String& offset;
    const String& distinct;
    const String& type;
    const String& reverse;
};
const Table_option_names& table_option_names();

// table_text_methods.cpp
void table_create(Request& request, Call_params& params);
void table_load(Request& request, Call_params& params);
void table_save(Request& request, Call_params& params);
void table_append(Request& request, Call_params& params);
// table_sort.cpp
void table_sort(Request& request, Call_params& params);
// table_hash.cpp
void table_hash(Request& request, Call_params& params);

#endif
