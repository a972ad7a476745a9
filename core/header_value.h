// Header-like values: a script value (a string, a date, or a hash with a
// "value" element and attributes) written as the text of a response header,
// a cookie, a mail header or an HTTP request header, such as
// "text/html; charset=UTF-8" or "abc; expires=Sun, 06 Nov 1994 08:49:37 GMT".
#ifndef ZORVEL_CORE_HEADER_VALUE_H
#define ZORVEL_CORE_HEADER_VALUE_H

#include "core/language.h"

class String;
class Value;

// flag_attributes: a true bool attribute is written as its bare name ("; secure").
// force_attributes: the attribute names and values are forced into the
// language as well (the cookie and HTTP-client writers ask for it).
String& format_header_value(Value& value, Language language, bool forced, bool flag_attributes,
                            bool force_attributes = false);

#endif
