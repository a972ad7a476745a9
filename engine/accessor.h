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

    bool has_accessor() const { return getter || setter; }
};

// A script class's properties by name, in bucket order.
typedef HashString<Accessor_pair*> Property_table;

#endif
