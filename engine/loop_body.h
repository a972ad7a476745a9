// Loop_body: one round of a loop body with its optional separator, shared by
// the loop operators of MAIN and the loop methods of the built-in classes.
// Without a separator the body runs in place. With one, each round's outcome
// is written after the separator's, but the separator comes only before
// non-empty text and only once an earlier round has written non-empty text.
#ifndef ZORVEL_ENGINE_LOOP_BODY_H
#define ZORVEL_ENGINE_LOOP_BODY_H

class Call_params;
class Request;
class Value;

class Loop_body {
public:
    Loop_body(Request& request, Value& body, Value* separator)
        : request_(request), body_(body), separator_(separator) {}

    // Runs one round; true when the round asked for break. The request's
    // loop-skip code is cleared either way, before the separator runs.
    bool run_round();

private:
    Request& request_;
    Value& body_;
    Value* separator_;
    bool wrote_text_ = false;
};

// Reads and clears the request's loop-skip code after a round: true when
// the round asked for break.
bool take_loop_break(Request& request);

// The separator parameter at index, null when the call has none.
Value* optional_separator(Call_params& params, int index);

#endif
