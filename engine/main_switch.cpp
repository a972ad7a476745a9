// switch and case of MAIN. A running switch keeps its record in the
// request's per-request data under "SWITCH-DATA"; each case inside the
// switch's cases code compares its keys with the switch value and records
// the result code of the first match (or of "DEFAULT"), which switch then
// runs once the cases code is done.
#include "core/exception.h"
#include "core/vstring.h"
#include "engine/call_params.h"
#include "engine/junction.h"
#include "engine/main_operators.h"
#include "engine/request.h"
#include "engine/request_data_scope.h"

namespace {

const char* const switch_data_name = "SWITCH-DATA";

struct Switch_data : public ZV_Allocated {
    // The switch value's text; null when the comparison is numeric.
    const String* searched_text = nullptr;
    double searched_number = 0;
    // The result of the first matching case, null until one matched.
    Value* found = nullptr;
    // The result of the last "DEFAULT" case met so far.
    Value* default_result = nullptr;
};

// Evaluates a switch value or a case key; a text becomes a string value.
Value& evaluate_key(Request& request, Value& value) { return request.evaluate(value, true).as_value(); }

// A case's result as switch will run it later. Code is copied with its
// binding and the copy registered in the context the code was written in,
// so that it is rebound outward when the cases code's frame ends.
Value& kept_result(Value& result) {
    Junction* junction = result.to_junction();
    if (!junction)
        return result;
    VJunction& copy = *new VJunction(*junction);
    if (WContext* context = junction->write_context())
        context->register_junction(copy);
    return copy;
}

bool key_matches(const Switch_data& data, Value& key) {
    if (data.searched_text)
        return CORD_cmp(key.string_or_throw().body(), data.searched_text->body()) == 0;
    return key.to_double() == data.searched_number;
}

}  // namespace

void main_switch(Request& request, Call_params& params) {
    Value& value = evaluate_key(request, params[0]);
    Switch_data& data = *new Switch_data();
    if (value.holds_string() || value.holds_void())
        data.searched_text = &value.string_or_throw();
    else
        data.searched_number = value.to_double();
    Request_data_scope scope(request, switch_data_name, &data);
    Value& cases = params.check_junction(1, true, "switch cases must be code");
    request.evaluate(cases, true);
    Value* chosen = data.found ? data.found : data.default_result;
    if (!chosen)
        return;
    request.write_context()->write_outcome(request.evaluate(*chosen, true));
}

void main_case(Request& request, Call_params& params) {
    Switch_data* data = static_cast<Switch_data*>(request.data(switch_data_name));
    if (!data)
        throw Exception("zorvel.runtime", nullptr, "without switch");
    if (data->found)
        return;
    int result_index = params.count() - 1;
    Value& result = params[result_index];
    if (!result.holds_expr_result() && !is_code_value(result))
        params.fail(result_index, "case result must be code");
    // Copied once, and only when this case is chosen or the default.
    Value* kept = nullptr;
    for (int index = 0; index < result_index; index++) {
        Value& key = evaluate_key(request, params[index]);
        if (key.holds_string() && name_is(*key.to_string(), "DEFAULT")) {
            data->default_result = kept ? kept : (kept = &kept_result(result));
            continue;
        }
        if (key_matches(*data, key)) {
            data->found = kept ? kept : &kept_result(result);
            return;
        }
    }
}
