// MVoid: the class of empty values (void). It derives from the string
// class, so an empty value answers the string methods; its own method sql
// runs a statement that must return nothing.
#ifndef ZORVEL_CLASSES_DATA_VOID_CLASS_H
#define ZORVEL_CLASSES_DATA_VOID_CLASS_H

#include "engine/methoded.h"
#include "services/sql_driver.h"

class MVoid : public Methoded {
public:
    MVoid();
};

// The process's void class, made on the first call (after the string
// class, its base).
MVoid& void_class_object();

// The receiver of a statement that must return nothing: columns, rows and
// cells are ignored, but a result set stops the query at before_rows with
// the "zorvel.runtime" failure "must return nothing".
class Void_sql_event_handlers : public SQL_Driver_query_event_handlers {
public:
    bool add_column(SQL_Failure& failure, const char* name, size_t length) override;
    bool before_rows(SQL_Failure& failure) override;
    bool add_row(SQL_Failure& failure) override;
    bool add_row_cell(SQL_Failure& failure, const char* text, size_t length) override;
};

#endif
