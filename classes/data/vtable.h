// VTable: a script's table value. It holds one Table, or none while a
// constructor call has not yet filled it. In expressions a table is its row
// count; its elements are "fields" (the current row as a hash), the table
// class's methods, and the cells of the current row by column; its JSON text
// takes one of three forms (vtable_json.cpp).
#ifndef ZORVEL_CLASSES_DATA_VTABLE_H
#define ZORVEL_CLASSES_DATA_VTABLE_H

#include "core/value.h"

class Table;

// The class object of table values (the table class sets it when it is
// made); null until then, so that a table finds no methods.
extern VStateless_class* table_class;

class VTable : public VStateless_object {
public:
    // An unset value, for a constructor to fill.
    VTable() : table_(nullptr) {}
    explicit VTable(Table& table) : table_(&table) {}

    const char* type_name() const override { return "table"; }
    bool defined() const override { return to_bool(); }
    Value& to_expr_operand(bool) override;
    // "[" ... "]" in the table form of options: rows as arrays under a header
    // row, as objects named by the columns, or compact; punctuation as-is,
    // names and cells in the JSON language.
    const String& to_json(const Json_options& options) override;
    double to_double() const override;
    int to_int() const override;
    bool to_bool() const override;
    Value* read_element(const String& name) override;
    VStateless_class* class_of() const override { return table_class; }
    Table* to_table() override { return table_; }

    // The table, or "getting unset vtable value" while unset.
    Table& table() const;
    void set_table(Table& table) { table_ = &table; }

private:
    Table* table_;

    // The current row as a hash: column names (numbers when nameless) to
    // cell texts, empty when there are no rows.
    Value* fields() const;
};

#endif
