// Branch and loop operators of MAIN: if, while, for, break, continue, rem
// and sleep. Loops count themselves in the request's loop depth, so that
// break and continue work from any method the body calls; after each body
// run a loop reads and clears the request's loop-skip code (Loop_body).
#include "core/exception.h"
#include "core/file_lock.h"
#include "core/vint.h"
#include "core/vstring.h"
#include "engine/call_params.h"
#include "engine/loop_body.h"
#include "engine/main_operators.h"
#include "engine/method_frame.h"
#include "engine/request.h"

void main_if(Request& request, Call_params& params) {
    int count = params.count();
    int index = 0;
    for (; index + 1 < count; index += 2) {
        if (params.as_expression(request, index, "condition must be expression").to_bool()) {
            request.evaluate_into_context(params[index + 1]);
            return;
        }
    }
    if (index < count)
        request.evaluate_into_context(params[index]);
}

void main_rem(Request&, Call_params& params) { params.check_junction(0, true, "body must be code"); }

void main_while(Request& request, Call_params& params) {
    Loop_depth_guard depth(request);
    Value& condition = params[0];
    if (!condition.holds_expr_result() && !is_code_value(condition))
        params.fail(0, "condition must be number, bool or expression");
    Value& body = params.check_junction(1, true, "body must be code");
    Loop_body loop(request, body, optional_separator(params, 2));
    run_while_rounds(
        [&] { return params.as_expression(request, 0, "condition must be number, bool or expression").to_bool(); },
        [&] { return loop.run_round(); });
}

void main_for(Request& request, Call_params& params) {
    Loop_depth_guard depth(request);
    const String& name = params.as_string(0, "var name must be string");
    int from = params.to_int(request, 1, "from must be int");
    int to = params.to_int(request, 2, "to must be int");
    Value& body = params.check_junction(3, true, "body must be code");
    check_for_range(from, to);
    // The variable goes into the frame of the method that called ^for.
    VMethodFrame* frame = request.method_frame();
    VMethodFrame& caller = frame->caller() ? *frame->caller() : *frame;
    VInt& counter = *new VInt(0);
    request.write_element(caller, name, &counter);
    Loop_body loop(request, body, optional_separator(params, 4));
    run_for_rounds(counter, from, to, [&] { return loop.run_round(); });
}

void main_break(Request& request, Call_params&) {
    if (request.loop_depth() == 0)
        throw Exception("zorvel.runtime", nullptr, "without cycle");
    request.set_loop_skip(Request::SKIP_BREAK);
}

void main_continue(Request& request, Call_params&) {
    if (request.loop_depth() == 0)
        throw Exception("zorvel.runtime", nullptr, "without cycle");
    request.set_loop_skip(Request::SKIP_CONTINUE);
}

void main_sleep(Request& request, Call_params& params) {
    // Longer waits are cut to this many seconds, which keeps the
    // conversion to whole seconds defined.
    const double longest_sleep = 2147483647.0;
    double seconds = params.to_double(request, 0, "seconds must be double");
    if (!(seconds > 0))
        return;
    if (seconds > longest_sleep)
        seconds = longest_sleep;
    long whole = long(seconds);
    long microseconds = long((seconds - double(whole)) * 1e6);
    zv_select_sleep(whole, microseconds);
}
