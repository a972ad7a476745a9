// The values of a parameter list that only pushes values of its words
// (LIT_AT, LIT, MAKE_CODE_CLOSURE, MAKE_EXPR_CLOSURE), read one by one by
// the passes that recognise the forms of a call's parameters.
#ifndef ZORVEL_ENGINE_PARAMETER_VALUES_H
#define ZORVEL_ENGINE_PARAMETER_VALUES_H

#include <cstdint>

#include "engine/compiled_code.h"

// One value: its operation, the literal of a LIT_AT or LIT, the code of a
// closure.
struct Parameter_value {
    uint32_t op;
    const Value* literal;
    const Compiled_code* code;
};

class Parameter_values {
public:
    explicit Parameter_values(const Compiled_code& code) : word_(code.begin()), end_(code.end()) {}

    // The next value, false at the end (or at an operation cut short).
    bool next(Parameter_value& value) {
        if (word_ >= end_)
            return false;
        value.op = word_->op();
        int size = value.op == LIT_AT ? 3 : 2;
        if (end_ - word_ < size)
            return false;
        value.literal = value.op == LIT_AT ? word_[2].literal : value.op == LIT ? word_[1].literal : nullptr;
        value.code = value.op == MAKE_CODE_CLOSURE || value.op == MAKE_EXPR_CLOSURE ? word_[1].code : nullptr;
        word_ += size;
        return true;
    }
    // Whether every word was read: false after next stopped at an
    // operation cut short.
    bool at_end() const { return word_ == end_; }

private:
    const Code_word* word_;
    const Code_word* end_;
};

#endif
