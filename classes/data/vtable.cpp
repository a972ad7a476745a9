// Table values: the row count as a number and truth value, and element
// reading of the current row.
#include "classes/data/vtable.h"

#include "core/exception.h"
#include "core/table.h"
#include "core/vhash.h"
#include "core/vint.h"
#include "core/vstring.h"
#include "engine/stateless_class.h"

VStateless_class* table_class = nullptr;

namespace {

// A cell as a value; a missing cell reads as empty text.
Value* cell_value(const String* cell) { return new VString(cell ? *cell : *new String()); }

}  // namespace

Table& VTable::table() const {
    if (!table_)
        throw Exception("zorvel.runtime", nullptr, "getting unset vtable value");
    return *table_;
}

Value& VTable::to_expr_operand(bool) { return *new VInt(static_cast<int32_t>(table().count())); }

double VTable::to_double() const { return static_cast<int>(table().count()); }

int VTable::to_int() const { return static_cast<int>(table().count()); }

bool VTable::to_bool() const { return table().count() != 0; }

Value* VTable::fields() const {
    Table& rows = table();
    VHash* hash = new VHash();
    if (rows.current() >= rows.count())
        return hash;
    HashStringValue& elements = hash->modifiable_hash();
    if (Table_columns* columns = rows.columns()) {
        // A name given twice keeps its first place and takes the later
        // column's cell, as the column index does.
        for (const String* name : *columns) {
            int column = rows.column_index(*name, false);
            elements.put(name->chars(), cell_value(column >= 0 ? rows.item(static_cast<size_t>(column)) : nullptr));
        }
        return hash;
    }
    Table_row* row = rows.get(rows.current());
    for (size_t column = 0; column < row->count(); ++column)
        elements.put(String::Chars::from_int(static_cast<int>(column)), cell_value(row->get(column)));
    return hash;
}

Value* VTable::read_element(const String& name) {
    if (name_is(name, "fields"))
        return fields();
    if (Value* method = VStateless_object::read_element(name))
        return method;
    if (table_) {
        int column = table_->column_index(name, false);
        if (column >= 0)
            return cell_value(table_->item(static_cast<size_t>(column)));
    }
    throw Exception("zorvel.runtime", &name, "column not found");
}
