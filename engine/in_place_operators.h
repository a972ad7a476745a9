// The operators ^if, ^while and ^for run in place of their natives: when
// MAIN's method of that name is the built-in operator and the call's
// parameters have one of the forms below, the call runs without a frame
// and without a junction for any block. Each block would be a junction over
// the very contexts current at the call, so its code runs here under those
// contexts as the native's evaluation of the junction would run it: the
// same checks in the same order, the same nested runs for the recursion
// guard, the same loop depth, round limit and loop skip, the same failures
// with the same trace entries.
//
// The forms are recognised once, from the words of the parameter list,
// when its prepared form is made (engine/prepared_code.h).
#ifndef ZORVEL_ENGINE_IN_PLACE_OPERATORS_H
#define ZORVEL_ENGINE_IN_PLACE_OPERATORS_H

#include "core/memory.h"

class Compiled_code;
class Junction;
class Request;
class String;
class Value;

// A bound of ^for: a number literal, or the code of a (...) expression.
struct For_bound {
    const Value* literal;
    const Compiled_code* code;
};

// The in-place forms of one parameter list.
struct In_place_parameters : public ZV_Allocated {
    // For ^if: every value is a block, and every branch a {...} block.
    bool if_blocks = false;
    // For ^while: a (...) condition and a {...} body.
    bool while_blocks = false;
    // For ^for[name](from;to){body}: the name, null when the list has
    // another form.
    const String* for_name = nullptr;
    For_bound for_from = {nullptr, nullptr};
    For_bound for_to = {nullptr, nullptr};
    const Compiled_code* for_body = nullptr;
};

// The in-place forms of parameters, a list that only pushes values of its
// words; null when it has none.
const In_place_parameters* in_place_parameters_of(const Compiled_code& parameters);

// For a call that writes where it is made (INVOKE_EMIT): runs the call of
// junction's method with parameters in place and returns true when the
// method is the built-in ^if, ^while or ^for and the parameters have that
// operator's form; else does nothing and returns false, and the call goes
// the general way. Raises what the operator's native raises.
bool run_operator_in_place(Request& request, Junction& junction, const Compiled_code* parameters);

#endif
