// Reading the options hash parameter of data-class methods.
#include "classes/data/method_options.h"

#include "core/exception.h"
#include "engine/call_params.h"

// Turns an optional parameter into a hash, then lets a method pick out the names it knows while
// counting them. Comparing that count with the hash size exposes unknown keys.
HashStringValue* options_hash_param(Call_params& params, int index) {
    if (params.count() <= index)
        return nullptr;
    Value& value = params[index];
    if (is_code_value(value))
        params.fail(index, "options must be hash, not code");
    if (!value.defined() || value.holds_string())
        return nullptr;
    HashStringValue* options = value.to_hash();
    if (!options)
        throw Exception("zorvel.runtime", nullptr, "options must be hash");
    return options;
}

Value* take_option(HashStringValue& options, const char* name, int& found) {
    Value* value = options.get(String::Chars(name, 0));
    if (value)
        ++found;
    return value;
}

// With three keys and two of them taken, this raises; taking one option twice would distort the
// count.
void check_options_count(const HashStringValue& options, int found) {
    if (found != options.count())
        throw Exception("zorvel.runtime", nullptr, "called with invalid option");
}
