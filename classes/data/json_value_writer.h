// The JSON writer of json:string: a value is written by the script's
// serialiser for its type when one is registered, else as an object when
// it has a hash form, else by its own to_json. Hashes are written here with
// the layout of json:string: "{" and LF, pairs separated by "," and LF, no
// space after the colon, TAB indentation by nesting depth when indenting.
//
// The text is what escaping the written pieces in the json language gives
// (the structure as-is, keys and string contents escaped as JSON, every
// other piece by its own languages). Pieces are escaped as they come into
// one flat buffer; a piece whose escaping could depend on the text before
// it (whitespace collapsing) is kept with its languages and escaped with
// the rest at the end.
#ifndef ZORVEL_CLASSES_DATA_JSON_VALUE_WRITER_H
#define ZORVEL_CLASSES_DATA_JSON_VALUE_WRITER_H

#include "core/json_options.h"
#include "core/value.h"

// The escaped JSON text of value with an empty key, for the request and
// settings of options. Raises "call canceled - endless json recursion
// detected" at the 100th nested non-empty hash (the request's JSON nesting
// counter then starts again from 0), the serialisers' errors, and the
// errors of to_hash and to_json.
String::Chars json_text(Value& value, Json_options& options);

// The text of n TAB characters, n below 100, made once for the process.
const char* json_indent_text(int n);

#endif
