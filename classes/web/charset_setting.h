// The charset a script names when it sets $request:charset or
// $response:charset.
#ifndef ZORVEL_CLASSES_WEB_CHARSET_SETTING_H
#define ZORVEL_CLASSES_WEB_CHARSET_SETTING_H

class Charset;
class Value;

// The registered charset named by the value's text, upper-cased with the
// case tables of UTF-8. Raises "is '%s', it has no string representation"
// for a value without text and the registry's "unknown charset".
Charset& charset_named_by(const Value& value);

#endif
