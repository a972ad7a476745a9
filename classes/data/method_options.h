// The options hash that many methods (the sql methods, json:parse,
// json:string, file:create ...) take as an optional parameter.
#ifndef ZORVEL_CLASSES_DATA_METHOD_OPTIONS_H
#define ZORVEL_CLASSES_DATA_METHOD_OPTIONS_H

#include "core/value.h"

class Call_params;

// The hash of parameter index, or null when the call has no such parameter
// or its value is undefined or a string (no options). Code fails with
// "options must be hash, not code", a value without a hash form with
// "options must be hash".
HashStringValue* options_hash_param(Call_params& params, int index);

// The option of that name, null when absent; counts a found one in found.
Value* take_option(HashStringValue& options, const char* name, int& found);

// Raises "called with invalid option" unless found equals the number of
// keys of options.
void check_options_count(const HashStringValue& options, int found);

#endif
