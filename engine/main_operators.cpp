// Registration of MAIN's control operators, in the order scripts can see
// through reflection.
#include "engine/main_operators.h"

#include "engine/method.h"
#include "engine/stateless_class.h"

namespace {

// Walks one constant table and registers a native method on the class object for each row. A row
// pairs a script name with its handler, the inclusive range of parameter counts and the call
// optimization the method starts with. The handlers index their parameters relying on these
// counts, so a row and its handler must change together.
struct Operator_entry {
    const char* name;
    Native_handler handler;
    int min_params;
    int max_params;
    Method::Call_optimization call_optimization;
};

// A finite limit, not a special case: with 10000 here, a call with 10001 parameters is still over
// the maximum.
const int open_max = Method::open_max_params;
const Method::Call_optimization in_place = Method::CO_WITHOUT_FRAME;
const Method::Call_optimization into_caller = Method::CO_INTO_CALLER;

// The minimum of 2 for case guarantees one key before the result, which main_case takes from the
// last place; taint's minimum of 1 keeps its count() - 1 from going below zero.
const Operator_entry operators[] = {
    {"if", main_if, 2, open_max, in_place},
    {"untaint", main_untaint, 1, 2, in_place},
    {"taint", main_taint, 1, 2, in_place},
    {"apply-taint", main_apply_taint, 1, 2, in_place},
    {"process", main_process, 1, 3, into_caller},
    {"rem", main_rem, 1, open_max, in_place},
    {"while", main_while, 2, 3, in_place},
    {"use", main_use, 1, 1, into_caller},
    {"break", main_break, 0, 0, in_place},
    {"continue", main_continue, 0, 0, in_place},
    {"for", main_for, 4, 5, into_caller},
    {"eval", main_eval, 1, 2, in_place},
    {"connect", main_connect, 2, 2, into_caller},
    {"cache", main_cache, 0, 4, into_caller},
    {"switch", main_switch, 2, 2, in_place},
    {"case", main_case, 2, open_max, in_place},
    {"try", main_try, 2, 3, in_place},
    {"throw", main_throw, 1, 3, into_caller},
    {"sleep", main_sleep, 1, 1, into_caller},
};

}  // namespace

void register_main_operators(VStateless_class& main_class) {
    for (const Operator_entry& entry : operators)
        main_class.register_native(entry.name, Method::CT_ANY, entry.handler, entry.min_params, entry.max_params,
                                   entry.call_optimization);
}
