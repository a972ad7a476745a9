// The JSON writer of json:string: a value is written by the script's
// serialiser for its type when one is registered, else as an object when
// it has a hash form, else by its own to_json. Hashes are written here with
// the layout of json:string: "{" and LF, pairs separated by "," and LF, no
// space after the colon, TAB indentation by nesting depth when indenting.
#ifndef ZORVEL_CLASSES_DATA_JSON_VALUE_WRITER_H
#define ZORVEL_CLASSES_DATA_JSON_VALUE_WRITER_H

#include "core/json_options.h"
#include "core/value.h"

// The JSON text of value, a member of a hash under key (null for the
// top-level value), with the structure in the as-is language and texts in
// the json language. Raises "call canceled - endless json recursion
// detected" at the 100th nested non-empty hash (the request's JSON nesting
// counter then starts again from 0), the serialisers' errors, and the
// errors of to_hash and to_json.
const String& json_value_text(Value& value, const String::Chars* key, Json_options& options);

// The text of n TAB characters, n below 100, made once for the process.
const char* json_indent_text(int n);

#endif
