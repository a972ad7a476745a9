// ^if, ^while and ^for run in place: the recognition of their parameter
// forms, and the runs that stand in for main_if, main_while and main_for.
#include "engine/in_place_operators.h"

#include "core/vint.h"
#include "engine/compiled_code.h"
#include "engine/junction.h"
#include "engine/loop_body.h"
#include "engine/main_operators.h"
#include "engine/method.h"
#include "engine/method_frame.h"
#include "engine/parameter_values.h"
#include "engine/prepared_code.h"
#include "engine/request.h"
#include "engine/wwrapper.h"

namespace {

bool is_block(const Parameter_value& value) { return value.op == MAKE_CODE_CLOSURE || value.op == MAKE_EXPR_CLOSURE; }

// ^if's form: blocks only, with the branches (each second value, and the
// last of an odd count) written as {...}; a (...) branch is a value the
// general call writes.
bool has_if_form(const Compiled_code& parameters) {
    Parameter_values values(parameters);
    Parameter_value value;
    int index = 0;
    bool last_is_expression = false;
    while (values.next(value)) {
        if (!is_block(value))
            return false;
        last_is_expression = value.op == MAKE_EXPR_CLOSURE;
        if (index % 2 == 1 && last_is_expression)
            return false;
        ++index;
    }
    return size_t(index) * 2 == parameters.count() && !(index % 2 == 1 && last_is_expression);
}

// A ^for bound the native takes as it is (a number literal) or evaluates
// (a (...) expression).
bool take_for_bound(const Parameter_value& value, For_bound& bound) {
    if (value.op == MAKE_EXPR_CLOSURE) {
        bound = {nullptr, value.code};
        return true;
    }
    if (value.literal && value.literal->holds_expr_result()) {
        bound = {value.literal, nullptr};
        return true;
    }
    return false;
}

// ^for's form: a literal name, two bounds and a {...} body, no separator.
bool take_for_form(const Compiled_code& parameters, In_place_parameters& forms) {
    Parameter_values values(parameters);
    Parameter_value name, from, to, body, more;
    if (!values.next(name) || !values.next(from) || !values.next(to) || !values.next(body) || values.next(more))
        return false;
    if (!name.literal || !name.literal->holds_string() || body.op != MAKE_CODE_CLOSURE)
        return false;
    For_bound from_bound, to_bound;
    if (!take_for_bound(from, from_bound) || !take_for_bound(to, to_bound))
        return false;
    forms.for_name = &name.literal->string_or_throw();
    forms.for_from = from_bound;
    forms.for_to = to_bound;
    forms.for_body = body.code;
    return true;
}

// The code of the i-th value of a list in ^if's form (two words a value).
const Compiled_code& block_at(const Compiled_code& parameters, int index) {
    return *parameters.begin()[2 * index + 1].code;
}

// The value of code run as Request::evaluate runs a block of code without
// a write context of its own, bound to the current contexts: in a wrapper
// over the current write context, as one nested run.
Value& evaluated_value(Request& request, const Compiled_code& code) {
    Contexts_guard guard(request);
    WWrapper wrapper(request.write_context());
    request.set_contexts(request.method_frame(), request.read_context(), &wrapper);
    request.run_code_guarded(code);
    return wrapper.outcome().as_value();
}

// A condition as the natives take it with Call_params::as_expression and
// to_bool; a prepared numeric one is computed without its wrapper.
bool condition_holds(Request& request, const Compiled_code& code) {
    Plain_number number;
    if (evaluate_prepared_closure(request, code, request.read_context(), request.method_frame(), number))
        return number.to_bool();
    return evaluated_value(request, code).to_bool();
}

// A bound as main_for takes it with Call_params::to_int.
int bound_value(Request& request, const For_bound& bound) {
    if (bound.literal)
        return bound.literal->to_int();
    Plain_number number;
    if (evaluate_prepared_closure(request, *bound.code, request.read_context(), request.method_frame(), number))
        return number.to_int();
    return evaluated_value(request, *bound.code).to_int();
}

// A {...} block as Request::evaluate_into_context runs a block that writes
// where the call writes.
void run_block(Request& request, const Compiled_code& code) {
    Contexts_guard guard(request);
    request.run_code_guarded(code);
}

// One round of a loop body without a separator, as Loop_body runs it: true
// when the round asked for break.
bool run_round(Request& request, const Compiled_code& body) {
    run_block(request, body);
    return take_loop_break(request);
}

void run_if(Request& request, Junction& junction, const Compiled_code& parameters) {
    int count = int(parameters.count() / 2);
    junction.method()->check_param_count(*junction.self(), count);
    int index = 0;
    for (; index + 1 < count; index += 2)
        if (condition_holds(request, block_at(parameters, index))) {
            run_block(request, block_at(parameters, index + 1));
            return;
        }
    if (index < count)
        run_block(request, block_at(parameters, index));
}

void run_while(Request& request, Junction& junction, const Compiled_code& parameters) {
    junction.method()->check_param_count(*junction.self(), 2);
    Loop_depth_guard depth(request);
    const Compiled_code& condition = block_at(parameters, 0);
    const Compiled_code& body = block_at(parameters, 1);
    run_while_rounds([&] { return condition_holds(request, condition); }, [&] { return run_round(request, body); });
}

// main_for's store of the counter under name into the frame of the method
// that calls ^for, made while the native's own frame is current. Only a
// setter that the store calls can see that frame (as its caller), so a
// store that reaches none is made here, and one that reaches a setter is
// made again under a frame standing in for the native's (the first
// attempt stored nothing and ran nothing).
void store_counter(Request& request, Junction& junction, VMethodFrame& caller, const String& name, VInt& counter) {
    if (caller.write_element(name, &counter, false).kind != Element_store::SETTER)
        return;
    VMethodFrame native_frame(const_cast<Method&>(*junction.method()), &caller, *junction.self());
    native_frame.bind_no_params();
    Contexts_guard guard(request);
    request.set_contexts(&native_frame, &native_frame, request.write_context());
    request.write_element(caller, name, &counter);
}

// main_for's steps for the form: its name cannot fail, its bounds are
// taken in order, its body is code; the variable goes into the current
// frame, the frame of the method that calls ^for.
void run_for(Request& request, Junction& junction, const In_place_parameters& forms) {
    junction.method()->check_param_count(*junction.self(), 4);
    Loop_depth_guard depth(request);
    VMethodFrame& caller = *request.method_frame();
    int from = bound_value(request, forms.for_from);
    int to = bound_value(request, forms.for_to);
    check_for_range(from, to);
    VInt& counter = *new VInt(0);
    store_counter(request, junction, caller, *forms.for_name, counter);
    run_for_rounds(counter, from, to, [&] { return run_round(request, *forms.for_body); });
}

// The prepared form of a parameter list from the second call on: the first
// call runs the list, which notes its first run.
const Prepared_code* prepared_parameters(const Compiled_code& parameters) {
    return parameters.ran_before ? prepared_for_run(parameters) : nullptr;
}

}  // namespace

const In_place_parameters* in_place_parameters_of(const Compiled_code& parameters) {
    In_place_parameters forms;
    forms.if_blocks = has_if_form(parameters);
    forms.while_blocks = forms.if_blocks && parameters.count() == 4 && parameters.begin()->op() == MAKE_EXPR_CLOSURE;
    bool for_form = take_for_form(parameters, forms);
    if (!forms.if_blocks && !for_form)
        return nullptr;
    return new In_place_parameters(forms);
}

bool run_operator_in_place(Request& request, Junction& junction, const Compiled_code* parameters) {
    Native_handler native = junction.method()->native;
    if ((native != main_if && native != main_while && native != main_for) || !parameters)
        return false;
    const Prepared_code* prepared = prepared_parameters(*parameters);
    const In_place_parameters* forms = prepared ? prepared->in_place_parameters() : nullptr;
    if (!forms)
        return false;
    if (native == main_if && forms->if_blocks && prepared_guards_hold()) {
        run_if(request, junction, *parameters);
        return true;
    }
    if (native == main_while && forms->while_blocks && prepared_guards_hold()) {
        run_while(request, junction, *parameters);
        return true;
    }
    if (native == main_for && forms->for_name && request.method_frame() && prepared_guards_hold()) {
        run_for(request, junction, *forms);
        return true;
    }
    return false;
}
