// The protected evaluation that try and cache share: runs a body and, when
// an exception leaves it, runs the catch code with $exception describing it;
// the catch code ends the exception by setting $exception.handled.
#ifndef ZORVEL_ENGINE_RUN_WITH_CATCH_H
#define ZORVEL_ENGINE_RUN_WITH_CATCH_H

#include "engine/wcontext.h"

class Request;

// Runs a body and gives what it produced.
typedef Outcome (*Body_evaluator)(Request& request, Value& body);

// What run_with_catch gives: the outcome of the body, or of the catch code
// after a handled exception; handled_string is set when the catch code set
// handled to a string (or void) and strings were accepted.
struct Catch_result {
    Outcome outcome;
    const String* handled_string;
};

// Request::evaluate in a code frame: the evaluator of try.
Outcome evaluate_in_code_frame(Request& request, Value& body);

// Without catch code: the evaluator's outcome. With it: the request's
// execution state is saved; an Exception leaving the body restores it, sets
// $exception (by the rule of an assignment in the catch code's method frame)
// to the exception's details, runs the catch code and sets $exception back.
// A handled exception gives the catch code's outcome; an unhandled one is
// thrown on with the state of the failure point restored. Exceptions of
// other kinds pass untouched.
Catch_result run_with_catch(Request& request, Body_evaluator evaluator, Value& body, Value* catch_code,
                            bool accept_string);

#endif
