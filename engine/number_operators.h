// The arithmetic of the expression operators on plain numbers: the double
// operators (- + * / %), the int operators (\ << >> & | !|) and the numeric
// comparisons. The executor's generic operators and the prepared numeric
// expressions both compute through these, so that -0, NaN, infinities, the
// remainder and int overflow come out the same on both paths.
#ifndef ZORVEL_ENGINE_NUMBER_OPERATORS_H
#define ZORVEL_ENGINE_NUMBER_OPERATORS_H

#include <cmath>
#include <cstdint>

#include "core/exception.h"
#include "engine/compiled_code.h"

[[noreturn]] inline void zero_division(const char* message) {
    throw Exception("number.zerodivision", nullptr, "%s", message);
}

inline int int_quotient(int left, int right) {
    if (right == -1)
        return (int)(0u - (unsigned)left);
    return left / right;
}

// IDIVIDE to BITXOR. IDIVIDE by 0 raises "number.zerodivision".
inline int int_value(Operation op, int left, int right) {
    switch (op) {
    case IDIVIDE:
        if (right == 0)
            zero_division("Division by zero");
        return int_quotient(left, right);
    case LSHIFT:
        return (int)((unsigned)left << (right & 31));
    case RSHIFT:
        return left >> (right & 31);
    case BITAND:
        return left & right;
    case BITOR:
        return left | right;
    default:
        return left ^ right;
    }
}

// Doubles hold every integer below this exactly.
const double exact_integer_limit = 9007199254740992.0;  // 2^53

// remainder_of with a right operand known to be a whole number other than
// zero and exact as an integer.
inline double remainder_by_whole_number(double left, double right) {
    if (left > -exact_integer_limit && left < exact_integer_limit) {
        int64_t l = (int64_t)left;
        if ((double)l == left) {
            int64_t remainder = l % (int64_t)right;
            return remainder != 0 ? (double)remainder : std::copysign(0.0, left);
        }
    }
    return fmod(left, right);
}

// fmod, computed in integers when both operands are whole numbers that
// doubles hold exactly: the same value, zero keeping the dividend's sign.
// right is not zero.
inline double remainder_of(double left, double right) {
    if (right > -exact_integer_limit && right < exact_integer_limit && (double)(int64_t)right == right)
        return remainder_by_whole_number(left, right);
    return fmod(left, right);
}

// MINUS to REMAINDER. DIVIDE and REMAINDER by 0 raise "number.zerodivision".
inline double double_value(Operation op, double left, double right) {
    switch (op) {
    case MINUS:
        return left - right;
    case PLUS:
        return left + right;
    case TIMES:
        return left * right;
    case DIVIDE:
        if (right == 0)
            zero_division("Division by zero");
        return left / right;
    default:
        if (right == 0)
            zero_division("Modulus by zero");
        return remainder_of(left, right);
    }
}

// NLT to NNE.
inline bool number_comparison(Operation op, double left, double right) {
    switch (op) {
    case NLT: return left < right;
    case NGT: return left > right;
    case NLE: return left <= right;
    case NGE: return left >= right;
    case NEQ: return left == right;
    default: return left != right;
    }
}

#endif
