// MRegex: the class object of regular-expression values (regex): the
// constructor create and the size queries of compiled patterns.
#ifndef ZORVEL_CLASSES_DATA_REGEX_CLASS_H
#define ZORVEL_CLASSES_DATA_REGEX_CLASS_H

#include "engine/methoded.h"

class MRegex : public Methoded {
public:
    MRegex();

    // An empty VRegex for create to fill.
    Value* new_instance(Pool& pool) override;
};

// The process's regex class, made on the first call.
MRegex& regex_class_object();

#endif
