// The control operators of the script language: native methods of MAIN
// (^if, ^while, ^try ...). The loop and text operators live in
// main_flow_operators.cpp, the protected evaluation, the operators that run
// other code or connect (try, throw, process, use, eval, connect) in
// main_code_operators.cpp, cache in main_cache.cpp; main_operators.cpp
// registers them on MAIN in their fixed order.
#ifndef ZORVEL_ENGINE_MAIN_OPERATORS_H
#define ZORVEL_ENGINE_MAIN_OPERATORS_H

class Call_params;
class Request;
class VStateless_class;

// Registers every operator on a new MAIN class object.
void register_main_operators(VStateless_class& main_class);

// Loop and text operators.
void main_if(Request& request, Call_params& params);
void main_untaint(Request& request, Call_params& params);
void main_taint(Request& request, Call_params& params);
void main_apply_taint(Request& request, Call_params& params);
void main_rem(Request& request, Call_params& params);
void main_while(Request& request, Call_params& params);
void main_break(Request& request, Call_params& params);
void main_continue(Request& request, Call_params& params);
void main_for(Request& request, Call_params& params);
void main_switch(Request& request, Call_params& params);
void main_case(Request& request, Call_params& params);
void main_sleep(Request& request, Call_params& params);

// Operators that run other code, catch or connect.
void main_process(Request& request, Call_params& params);
void main_use(Request& request, Call_params& params);
void main_eval(Request& request, Call_params& params);
void main_connect(Request& request, Call_params& params);
void main_try(Request& request, Call_params& params);
void main_throw(Request& request, Call_params& params);

// The cache operator (main_cache.cpp).
void main_cache(Request& request, Call_params& params);

#endif
