// MDouble: the class of floating-point values (double): conversions,
// in-place arithmetic on the value itself, formatting, and reading one
// number from an SQL statement.
#ifndef ZORVEL_CLASSES_DATA_DOUBLE_CLASS_H
#define ZORVEL_CLASSES_DATA_DOUBLE_CLASS_H

#include "engine/methoded.h"

class MDouble : public Methoded {
public:
    MDouble();
};

// The process's double class, made on the first call.
MDouble& double_class_object();

#endif
