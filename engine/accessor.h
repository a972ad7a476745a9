// Accessor_pair: what a script class knows of one property: its getter
// (@GET_name), its setter (@SET_name) and its static value, any of which may
// be missing. A pair without getter and setter is a static field. One pair
// may be shared by a class and its descendants, so that they share one
// static value.
#ifndef ZORVEL_ENGINE_ACCESSOR_H
#define ZORVEL_ENGINE_ACCESSOR_H

#include "core/hash.h"
#include "core/memory.h"
#include "core/vdouble.h"
#include "core/vint.h"

class Method;

struct Accessor_pair : public ZV_Allocated {
    // What value is, as every store of it tells: a VInt, a VDouble or
    // anything else (a value never changes its type).
    enum Value_kind : uint8_t { OTHER_VALUE, INT_VALUE, DOUBLE_VALUE };

    Method* getter = nullptr;
    Method* setter = nullptr;
    Value* value = nullptr;
    Value_kind value_kind = OTHER_VALUE;
    // Whether value is a number that prepared code stored and nothing else
    // holds yet: every read that hands the value on clears it, and while it
    // is set the next such store may change or free the number.
    bool value_owned = false;

    bool has_accessor() const { return getter || setter; }
    // Stores a value that the pair does not own.
    void store(Value* stored) {
        value = stored;
        value_kind = !stored ? OTHER_VALUE
                     : VInt::is(*stored) ? INT_VALUE
                     : VDouble::is(*stored) ? DOUBLE_VALUE
                                            : OTHER_VALUE;
        value_owned = false;
    }
};

// A script class's properties by name, in bucket order.
typedef HashString<Accessor_pair*> Property_table;

#endif
