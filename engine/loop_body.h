// Loop_body: one round after another of a loop body with its optional
// separator, as while, for and hash's foreach run them. Without a separator
// the body runs in place. With one, each round's outcome is written after
// the separator's, but the separator comes only before non-empty text and
// only once an earlier round has written non-empty text.
#ifndef ZORVEL_ENGINE_LOOP_BODY_H
#define ZORVEL_ENGINE_LOOP_BODY_H

class Request;
class Value;
struct Outcome;

class Loop_body {
public:
    // separator: null when the loop has none.
    Loop_body(Request& request, Value& body, Value* separator)
        : request_(request), body_(body), separator_(separator) {}

    // Runs one round; true when the round asked for break. The skip code is
    // cleared either way, before the separator runs.
    bool run_round();

private:
    Request& request_;
    Value& body_;
    Value* separator_;
    bool wrote_text_ = false;

    bool take_break();
    void write_separated(const Outcome& outcome);
};

#endif
