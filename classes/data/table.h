// MTable: the table class, whose values are VTable. Its methods build tables
// from text, files and other tables, save them, navigate and search the
// current row, and reshape and index the rows (sort, select, join, flip,
// columns, hash).
#ifndef ZORVEL_CLASSES_DATA_TABLE_H
#define ZORVEL_CLASSES_DATA_TABLE_H

#include "engine/methoded.h"

class MTable : public Methoded {
public:
    MTable();

    // An unset table value for a constructor to fill.
    Value* new_instance(Pool& pool) override;
};

// The process's table class, made on the first call; it also sets
// table_class.
MTable& table_class_object();

#endif
