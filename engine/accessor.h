// Accessor_pair: what a script class knows of one property: its getter
// (@GET_name), its setter (@SET_name) and its static value, any of which may
// be missing. A pair without getter and setter is a static field. One pair
// may be shared by a class and its descendants, so that they share one
// static value.
#ifndef ZORVEL_ENGINE_ACCESSOR_H
#define ZORVEL_ENGINE_ACCESSOR_H

#include "core/hash.h"
#include "core/memory.h"

class Method;
class Value;

struct Accessor_pair : public ZV_Allocated {
    Method* getter = nullptr;
    Method* setter = nullptr;
    Value* value = nullptr;
    // Whether value is a number that prepared code stored and nothing else
    // holds yet: every read that hands the value on clears it, and while it
    // is set the next such store may change or free the number.
    bool value_owned = false;
    // While value_owned: whether that number is a VInt (else a VDouble).
    bool owned_is_int = false;

    bool has_accessor() const { return getter || setter; }
};

// A script class's properties by name, in bucket order.
typedef HashString<Accessor_pair*> Property_table;

#endif
