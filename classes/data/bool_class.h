// MBool: the class of logical values (bool), with the conversions int,
// double and bool.
#ifndef ZORVEL_CLASSES_DATA_BOOL_CLASS_H
#define ZORVEL_CLASSES_DATA_BOOL_CLASS_H

#include "engine/methoded.h"

class MBool : public Methoded {
public:
    MBool();
};

// The process's bool class, made on the first call.
MBool& bool_class_object();

#endif
