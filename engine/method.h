// Method: one method of a class, native or written in script. It carries the
// call type, the parameter counts of a native method, the parameter and local
// names and compiled code of a script method, the handler of a native one,
// and what calls have learnt about it (whether it sets $result, how its
// output is best collected). Its name is the key of the method table that
// holds it.
#ifndef ZORVEL_ENGINE_METHOD_H
#define ZORVEL_ENGINE_METHOD_H

#include <cstdint>

#include "core/array.h"
#include "core/memory.h"

class Call_params;
class Compiled_code;
struct Frame_layout;
struct Numeric_method;
class Request;
class String;
class VJunction;
class Value;

// A native method's code: runs with the request and the call's parameters.
typedef void (*Native_handler)(Request& request, Call_params& params);

class Method : public ZV_Allocated {
public:
    enum Call_type : uint8_t { CT_ANY = 0, CT_STATIC = 1, CT_DYNAMIC = 2 };
    enum Result_usage : uint8_t { RU_UNKNOWN = 0, RU_SETS_RESULT = 1, RU_NO_RESULT = 2 };
    enum Call_optimization : uint8_t { CO_OWN_FRAME = 0, CO_WITHOUT_FRAME = 1, CO_INTO_CALLER = 2 };

    // A maximum parameter count that stands for an open-ended list.
    static constexpr int open_max_params = 10000;

    // The small fields first, packed together: a method is made for every
    // method of every class.
    Call_type call_type = CT_ANY;
    Result_usage result_usage = RU_UNKNOWN;
    Call_optimization call_optimization = CO_OWN_FRAME;
    // Every variable the method writes is local (the locals option).
    bool all_locals = false;
    // For a script method's numeric form (engine/numeric_method.h): its
    // calls before the form was made (on the second), and the numeric runs
    // that stopped and the forms made again since, up to a limit past
    // which the method is not tried again.
    uint8_t numeric_calls = 0;
    uint8_t numeric_misses = 0;
    // Checked only for native methods; script methods keep 0 and 0.
    int min_params = 0;
    int max_params = 0;
    // The low bits of the method tables epoch under which the method was
    // found not to be numeric: its calls are not tried while it lasts (a
    // later epoch with the same bits only passes the tier by).
    uint32_t not_numeric_epoch = ~uint32_t(0);
    // Declared names; null when there are none (always null for natives).
    Array<const String*>* params = nullptr;
    Array<const String*>* locals = nullptr;
    // Null for native methods.
    Compiled_code* code = nullptr;
    // Null for script methods.
    Native_handler native = nullptr;
    // The junction made on the first lookup, bound to the self it was made for.
    VJunction* junction = nullptr;
    // The junction made last for another self, handed out again while
    // lookups ask for that self.
    VJunction* last_junction = nullptr;
    // The parameter written "*name" last, null when none; not in params.
    const String* rest_param = nullptr;
    // How the frames of a script method start and where they bind their
    // parameters, made by its first frame (engine/method_frame.cpp).
    Frame_layout* frame_layout = nullptr;
    // A script method's numeric form, made on its second call.
    Numeric_method* numeric_form = nullptr;

    // A native method with result usage RU_NO_RESULT.
    static Method* new_native(Call_type call_type, Native_handler handler, int min_params, int max_params,
                              Call_optimization call_optimization);

    // The number of declared parameter names.
    int param_count() const;

    // The method junction bound to self: the first one made when it is
    // bound to self, else the last one made when that is, else a new one,
    // which becomes the last. Method junctions never change, so one serves
    // every lookup for its self.
    VJunction* junction_for(Value& self);

    // Natives only: count must lie between the minimum and the maximum, else
    // "native method of %s (%s) accepts %s %d parameter(s) (%d present)".
    void check_param_count(const Value& self, int count) const {
        if (count < min_params || count > max_params)
            fail_param_count(self, count);
    }

private:
    [[noreturn]] void fail_param_count(const Value& self, int count) const;
};

// Junctions over a method bound to self, as class lookups make them: a
// property or default accessor carries the element name of default getters
// and setters (else null) and whether it is called as a getter when read.
VJunction* new_accessor_junction(Value& self, Method& method, const String* element_name, bool getter);

#endif
