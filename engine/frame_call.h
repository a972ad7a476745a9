// The body of a call once its frame is made: the frame becomes the current
// context, the call type is checked, and the method runs, a native one after
// its parameter count check, a script one under the recursion guard. Inline,
// so that the executor's calls run it without a call of their own;
// Request::call_in_frame and its siblings are these same steps.
#ifndef ZORVEL_ENGINE_FRAME_CALL_H
#define ZORVEL_ENGINE_FRAME_CALL_H

#include "engine/executor.h"
#include "engine/method.h"
#include "engine/method_frame.h"
#include "engine/prepared_code.h"
#include "engine/request.h"

// Raises "is not allowed to be called ..." when the method's call type
// forbids a call with the frame's self; the type is not CT_ANY.
void check_static_or_dynamic_call(const VMethodFrame& frame);

inline void check_call_type(const VMethodFrame& frame) {
    // Either way is allowed: self's class need not be asked.
    if (frame.method().call_type != Method::CT_ANY)
        check_static_or_dynamic_call(frame);
}

// Request::run_code_guarded for a method's body: most bodies begin with no
// numeric statement, and run under the guard without asking for them; the
// rest go to run_code_guarded, the one caller of run_prepared_statement, so
// that it stays inlined there for the loops that run their bodies through it.
[[gnu::always_inline]] inline void run_guarded(Request& request, const Compiled_code& code) {
    const Prepared_code* prepared = prepared_if_made(code);
    if (prepared && prepared->leading_statement_count()) {
        request.run_code_guarded(code);
        return;
    }
    request.enter_nested_run();
    request.run_code(code);
    request.leave_nested_run();
}

// The method of the current frame.
[[gnu::always_inline]] inline void run_called_method(Request& request, VMethodFrame& frame) {
    check_call_type(frame);
    Method& method = frame.method();
    if (method.native) {
        method.check_param_count(frame.self(), frame.numbered_params().count());
        method.native(request, frame.numbered_params());
    } else if (method.code) {
        run_guarded(request, *method.code);
    }
}

// Request::call_in_frame: the frame is method frame, read and write context
// for the call, in expression when the caller's write context is.
[[gnu::always_inline]] inline void call_in_own_frame(Request& request, VMethodFrame& frame) {
    Contexts_guard guard(request);
    frame.set_in_expression(request.write_context()->in_expression());
    request.set_contexts(&frame, &frame, &frame);
    run_called_method(request, frame);
}

#endif
