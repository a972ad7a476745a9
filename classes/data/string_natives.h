// The natives of the string class that live outside string_class.cpp, and
// the few helpers every string native shares: self's text, the source
// charset and the way a text result reaches the caller.
#ifndef ZORVEL_CLASSES_DATA_STRING_NATIVES_H
#define ZORVEL_CLASSES_DATA_STRING_NATIVES_H

class Call_params;
class Charset;
class Request;
class String;

// The text of the current self; a self without text (the class object of a
// static call) counts as the empty string.
const String& self_text(Request& request);

// The request's source charset, in which positions and cases are counted.
const Charset& source_charset(Request& request);

// Appends a text result to the caller's output in the request's output
// language: its tainted characters take the language in force there.
void write_string_result(Request& request, const String& result);

// string_split.cpp: ^s.split[delimiter;options;column], ^s.lsplit[delimiter]
// and ^s.rsplit[delimiter], each giving a new table value.
void string_split(Request& request, Call_params& params);
void string_lsplit(Request& request, Call_params& params);
void string_rsplit(Request& request, Call_params& params);

// string_save.cpp: ^s.save[file], ^s.save[file;options], ^s.save[append;file].
void string_save(Request& request, Call_params& params);

// string_codec.cpp: ^s.base64[] and ^string:base64[encoded], ^s.js-escape[]
// and ^string:js-unescape[text].
void string_base64(Request& request, Call_params& params);
void string_js_escape(Request& request, Call_params& params);
void string_js_unescape(Request& request, Call_params& params);

#endif
