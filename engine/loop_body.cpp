// The rounds of a loop body with its separator.
#include "engine/loop_body.h"

#include "engine/request.h"

bool Loop_body::run_round() {
    if (!separator_) {
        request_.evaluate_into_context(body_);
        return take_break();
    }
    Outcome outcome = request_.evaluate(body_, true);
    bool stop = take_break();
    write_separated(outcome);
    return stop;
}

bool Loop_body::take_break() {
    int skip = request_.loop_skip();
    request_.set_loop_skip(Request::SKIP_NONE);
    return skip == Request::SKIP_BREAK;
}

void Loop_body::write_separated(const Outcome& outcome) {
    if (outcome.text && outcome.text->is_empty())
        return;
    if (outcome.text) {
        if (wrote_text_)
            request_.write_context()->write_outcome(request_.evaluate(*separator_, true));
        wrote_text_ = true;
    }
    request_.write_context()->write_outcome(outcome);
}
