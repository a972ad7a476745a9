// One round of a loop body, with the separator written between rounds that
// produced text, and the loop rules that are no template.
#include "engine/loop_body.h"

#include "core/exception.h"
#include "engine/call_params.h"
#include "engine/request.h"

bool Loop_body::run_round() {
    if (!separator_) {
        request_.evaluate_into_context(body_);
        return take_loop_break(request_);
    }
    Outcome outcome = request_.evaluate(body_, true);
    bool stop = take_loop_break(request_);
    // Empty text leaves wrote_text_ alone, so the next round gets no separator on its account; an
    // outcome without text is still written below, with no separator.
    if (outcome.text && outcome.text->is_empty())
        return stop;
    if (outcome.text) {
        if (wrote_text_)
            request_.write_context()->write_outcome(request_.evaluate(*separator_, true));
        wrote_text_ = true;
    }
    request_.write_context()->write_outcome(outcome);
    return stop;
}

bool take_loop_break(Request& request) {
    int skip = request.loop_skip();
    // Continue is cleared here too but yields false, so the loop simply goes on to its next round.
    request.set_loop_skip(Request::SKIP_NONE);
    return skip == Request::SKIP_BREAK;
}

Value* optional_separator(Call_params& params, int index) {
    if (params.count() <= index)
        return nullptr;
    return params.elements()[index];
}

void fail_endless_loop() { throw Exception("zorvel.runtime", nullptr, "endless loop detected"); }

void check_for_range(int from, int to) {
    // Widening first keeps the subtraction from overflowing int. From 1 to 20000 gives 19999 and
    // passes; 0 to 20000 fails; a reversed range passes and runs no rounds.
    if (int64_t(to) - int64_t(from) > loop_round_limit - 1)
        fail_endless_loop();
}
