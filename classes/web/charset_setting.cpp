// Looking up the charset a script names.
#include "classes/web/charset_setting.h"

#include "core/charset_registry.h"
#include "core/value.h"

Charset& charset_named_by(const Value& value) {
    const String& name = value.string_or_throw();
    const String& upper = name.change_case(Charset_registry::utf8(), String::CHANGE_CASE_UPPER);
    return Charset_registry::get(upper.chars());
}
