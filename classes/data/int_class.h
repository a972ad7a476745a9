// MInt: the class of integer values (int): conversions, in-place
// arithmetic on the value itself, formatting, and reading one integer from
// an SQL statement.
#ifndef ZORVEL_CLASSES_DATA_INT_CLASS_H
#define ZORVEL_CLASSES_DATA_INT_CLASS_H

#include "engine/methoded.h"

class MInt : public Methoded {
public:
    MInt();
};

// The process's int class, made on the first call.
MInt& int_class_object();

#endif
