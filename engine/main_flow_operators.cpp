// Branch and loop operators of MAIN: if, while, for, break, continue, rem
// and sleep. Loops count themselves in the request's loop depth, so that
// break and continue work from any method the body calls; after each body
// run a loop reads and clears the request's loop-skip code.
#include <cstdint>

#include "core/exception.h"
#include "core/file_lock.h"
#include "core/vint.h"
#include "core/vstring.h"
#include "engine/call_params.h"
#include "engine/main_operators.h"
#include "engine/method_frame.h"
#include "engine/request.h"

namespace {

// A while body runs at most this many times less one; a for loop runs at
// most this many rounds.
const int loop_round_limit = 20000;

[[noreturn]] void fail_endless_loop() { throw Exception("zorvel.runtime", nullptr, "endless loop detected"); }

// Reads and clears the request's loop-skip code after a round: true when
// the round asked for break.
bool take_loop_break(Request& request) {
    int skip = request.loop_skip();
    request.set_loop_skip(Request::SKIP_NONE);
    return skip == Request::SKIP_BREAK;
}

// The body of a loop with its optional separator. Without a separator the
// body runs in place. With one, each round's outcome is written after the
// separator's, but the separator comes only before non-empty text and only
// once an earlier round has written non-empty text.
class Loop_body {
public:
    Loop_body(Request& request, Value& body, Value* separator)
        : request_(request), body_(body), separator_(separator) {}

    // Runs one round; true when the round asked for break. The skip code is
    // cleared either way, before the separator runs.
    bool run_round() {
        if (!separator_) {
            request_.evaluate_into_context(body_);
            return take_break();
        }
        Outcome outcome = request_.evaluate(body_, true);
        bool stop = take_break();
        write_separated(outcome);
        return stop;
    }

private:
    Request& request_;
    Value& body_;
    Value* separator_;
    bool wrote_text_ = false;

    bool take_break() { return take_loop_break(request_); }

    void write_separated(const Outcome& outcome) {
        if (outcome.text && outcome.text->is_empty())
            return;
        if (outcome.text) {
            if (wrote_text_)
                request_.write_context()->write_outcome(request_.evaluate(*separator_, true));
            wrote_text_ = true;
        }
        request_.write_context()->write_outcome(outcome);
    }
};

// The separator parameter at index, null when the call has none.
Value* optional_separator(Call_params& params, int index) {
    if (params.count() <= index)
        return nullptr;
    return params.elements()[index];
}

}  // namespace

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
    for (int rounds = 1;;) {
        if (!params.as_expression(request, 0, "condition must be number, bool or expression").to_bool())
            return;
        if (loop.run_round())
            return;
        if (++rounds == loop_round_limit)
            fail_endless_loop();
    }
}

void run_while_in_place(Request& request, const Compiled_code& condition, const Compiled_code& body,
                        bool (*condition_holds)(Request&, const Compiled_code&)) {
    Loop_depth_guard depth(request);
    for (int rounds = 1;;) {
        if (!condition_holds(request, condition))
            return;
        {
            Contexts_guard guard(request);
            request.run_code_guarded(body);
        }
        if (take_loop_break(request))
            return;
        if (++rounds == loop_round_limit)
            fail_endless_loop();
    }
}

void main_for(Request& request, Call_params& params) {
    Loop_depth_guard depth(request);
    const String& name = params.as_string(0, "var name must be string");
    int from = params.to_int(request, 1, "from must be int");
    int to = params.to_int(request, 2, "to must be int");
    Value& body = params.check_junction(3, true, "body must be code");
    if (int64_t(to) - int64_t(from) > loop_round_limit - 1)
        fail_endless_loop();
    VMethodFrame* frame = request.method_frame();
    VMethodFrame& caller = frame->caller() ? *frame->caller() : *frame;
    VInt& counter = *new VInt(0);
    request.write_element(caller, name, &counter);
    Loop_body loop(request, body, optional_separator(params, 4));
    for (int64_t i = from; i <= to; i++) {
        // One int object for every round, so a reference the body keeps
        // sees the later rounds.
        counter.set_value(int32_t(i));
        if (loop.run_round())
            return;
    }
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
