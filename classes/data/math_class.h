// The math class: numeric functions, random numbers and identifiers,
// digests, password hashing and base conversion, all static methods.
#ifndef ZORVEL_CLASSES_DATA_MATH_CLASS_H
#define ZORVEL_CLASSES_DATA_MATH_CLASS_H

#include "engine/methoded.h"

class MMath : public Methoded {
public:
    MMath();
    // The request's VMath stands under the name "math" instead.
    bool register_by_name() const override { return false; }
};

// The process's math class object, made on first use.
MMath& math_class_object();

struct Uuid;
// A UUID as 36 upper-case characters 8-4-4-4-12 and a NUL: time_low,
// time_mid, time_hi_and_version, clock_seq (its high byte first), node.
void uuid_text(const Uuid& uuid, char text[37]);

#endif
