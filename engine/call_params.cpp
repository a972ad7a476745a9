// The parameter accessors of a call.
#include "engine/call_params.h"

#include "core/exception.h"
#include "core/vstring.h"
#include "engine/junction.h"
#include "engine/request.h"

bool is_code_value(Value& value) {
    Junction* junction = value.to_junction();
    return junction && junction->is_code();
}

void Call_params::fail(int index, const char* message) const {
    throw Exception("zorvel.runtime", nullptr, "%s (parameter #%d)", message, index + 1);
}

const String& Call_params::as_string(int index, const char* message) const {
    Value& value = get(index);
    if (is_code_value(value))
        fail(index, message);
    return value.string_or_throw();
}

Value& Call_params::as_expression(Request& request, int index, const char* message) const {
    Value& value = get(index);
    // Tested before the code check, so a finished result is handed back without running anything.
    // A plain text value passes neither test and fails.
    if (value.holds_expr_result())
        return value;
    if (!is_code_value(value))
        fail(index, message);
    // Nothing is stored back in the list, so asking again for the same code parameter evaluates it
    // again. The false keeps evaluate from using a code frame.
    return request.evaluate(value, false).as_value();
}

double Call_params::to_double(Request& request, int index, const char* message) const {
    return as_expression(request, index, message).to_double();
}

int Call_params::to_int(Request& request, int index, const char* message) const {
    return as_expression(request, index, message).to_int();
}

Value& Call_params::check_junction(int index, bool must_be_code, const char* message, Junction** junction) const {
    Value& value = get(index);
    bool code = is_code_value(value);
    if (code != must_be_code)
        fail(index, message);
    // Reached just when the kind matched, so a failed check leaves the caller's pointer untouched.
    // A junction that is not code is reported as null too.
    if (junction)
        *junction = code ? value.to_junction() : nullptr;
    return value;
}
