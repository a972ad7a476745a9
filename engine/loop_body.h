// The rules every loop of the language keeps, shared by the loop operators
// of MAIN, their in-place runs and the loop methods of the built-in classes:
// one round of a body with its optional separator (Loop_body), the round
// limit, the rounds of ^while and of ^for, and the reading of the loop skip
// after each round. Without a separator the body runs in place. With one,
// each round's outcome is written after the separator's, but the separator
// comes only before non-empty text and only once an earlier round has
// written non-empty text.
#ifndef ZORVEL_ENGINE_LOOP_BODY_H
#define ZORVEL_ENGINE_LOOP_BODY_H

#include <cstdint>

#include "core/vint.h"

class Call_params;
class Request;
class String;
class Value;
class VMethodFrame;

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

// A ^while body runs at most this many times less one; a ^for loop runs at
// most this many rounds.
const int loop_round_limit = 20000;

// Raises "endless loop detected".
[[noreturn]] void fail_endless_loop();

// The rounds of ^while: condition_holds() before each round, then
// run_round(), true when the round asked for break; the 19,999th round
// that does not break fails the loop without a further condition.
template <class Condition, class Round>
void run_while_rounds(Condition condition_holds, Round run_round) {
    for (int rounds = 1;;) {
        if (!condition_holds())
            return;
        if (run_round())
            return;
        if (++rounds == loop_round_limit)
            fail_endless_loop();
    }
}

// ^for's range rule, checked once its bounds are known and before anything
// else: fails with "endless loop detected" when to - from allows more
// rounds than the limit.
void check_for_range(int from, int to);

// The rounds of ^for: the counter set to each of from..to in turn, without
// overflow, before run_round(), true when the round asked for break.
template <class Round>
void run_for_rounds(VInt& counter, int from, int to, Round run_round) {
    for (int64_t i = from; i <= to; i++) {
        // One int object for every round, so that a reference the body
        // keeps sees the later rounds.
        counter.set_value(int32_t(i));
        if (run_round())
            return;
    }
}

#endif
