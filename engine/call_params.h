// Call_params: the parameter list of one call, a view of value pointers
// (for calls from the executor they lie on the request's value stack), with
// the accessors native methods use to take a parameter as text, as code or
// as the value of an expression, each failing with the caller's message
// and the parameter's number.
#ifndef ZORVEL_ENGINE_CALL_PARAMS_H
#define ZORVEL_ENGINE_CALL_PARAMS_H

#include <cstddef>

class Junction;
class Request;
class String;
class Value;

class Call_params {
public:
    Call_params() : elements_(nullptr), count_(0) {}
    Call_params(Value** elements, int count) : elements_(elements), count_(count) {}

    int count() const { return count_; }
    Value** elements() const { return elements_; }
    Value& get(int index) const { return *elements_[index]; }
    Value& operator[](int index) const { return *elements_[index]; }

    // Raises "zorvel.runtime" "%s (parameter #%d)" with message and index + 1.
    [[noreturn]] void fail(int index, const char* message) const;

    // The text of a parameter that is not code; code fails with message, a
    // value without text with "is '%s', it has no string representation".
    const String& as_string(int index, const char* message) const;
    // An evaluated expression result as it is; code evaluated without a code
    // frame (its value, or its text as a new VString); anything else fails.
    Value& as_expression(Request& request, int index, const char* message) const;
    double to_double(Request& request, int index, const char* message) const;
    int to_int(Request& request, int index, const char* message) const;
    // The parameter when it is code exactly when must_be_code says so, else
    // fails with message; its junction (null for a value) into junction.
    Value& check_junction(int index, bool must_be_code, const char* message, Junction** junction = nullptr) const;

private:
    Value** elements_;
    int count_;
};

// Whether value is a block of code (a code junction).
bool is_code_value(Value& value);

#endif
