// Writing script values as header values with attributes.
#include "core/header_value.h"

#include <cstring>
#include <ctime>

#include "core/exception.h"
#include "core/text_format.h"
#include "core/value.h"
#include "classes/data/vdate.h"

namespace {

// Builds header text from a script value. A plain string or date is written directly; a hash gives
// its "value" element first, then its other pairs in insertion order as "; name=value". The
// helpers append to one shared result, so the order of calls is the order of the text. A value
// that is neither string nor date ends the work with an exception, except for bool attributes,
// which are settled earlier.
const char* const day_names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const month_names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A date as its time in GMT in the form of RFC 1123.
void append_date(String& result, const VDate& date) {
    time_t when = date.time();
    struct tm broken;
    if (!gmtime_r(&when, &broken))
        throw Exception("date.range", nullptr, "bad time in attribute value (seconds from epoch=%u)",
                        static_cast<unsigned>(when));
    char text[64];
    // gmtime_r counts weekdays from Sunday and months from January, both from 0, and years from
    // 1900: tm_wday 0, tm_mon 10 and tm_year 94 give "Sun", "Nov" and "1994".
    int length = zv_snprintf(text, sizeof text, "%s, %.2d %s %.4d %.2d:%.2d:%.2d GMT", day_names[broken.tm_wday],
                             broken.tm_mday, month_names[broken.tm_mon], broken.tm_year + 1900, broken.tm_hour,
                             broken.tm_min, broken.tm_sec);
    result.append_cstr_copy(text, static_cast<size_t>(length), L_CLEAN);
}

void append_attribute_value(String& result, Value& value, Language language, bool forced) {
    if (const String* text = value.to_string()) {
        text->append_into(result, language, forced);
        return;
    }
    if (Value* date = value.as_type("date")) {
        append_date(result, static_cast<VDate&>(*date));
        return;
    }
    throw Exception("zorvel.runtime", &result, "trying to append here neither string nor date (%s)",
                    value.type_name());
}

struct Attribute_writer {
    String& result;
    Language language;
    bool flag_attributes;
    bool force;

    void write(const String::Chars& key, Value& value) {
        String name(key, L_TAINTED);
        // The main value is already at the front of result, so its pair is skipped here.
        if (strcmp(name.flatten(), "value") == 0)
            return;
        if (value.holds_bool()) {
            // A bool must not reach append_attribute_value: false is dropped, and so is true
            // unless flag_attributes is set.
            if (!flag_attributes || !value.to_bool())
                return;
            // Separators are as-is, so they keep their own letter, while the tainted name takes
            // the language.
            result.append_cstr("; ", L_AS_IS);
            name.append_into(result, language, force);
            return;
        }
        result.append_cstr("; ", L_AS_IS);
        name.append_into(result, language, force);
        result.append_cstr("=", L_AS_IS);
        append_attribute_value(result, value, language, force);
    }
};

}  // namespace

String& format_header_value(Value& value, Language language, bool forced, bool flag_attributes,
                            bool force_attributes) {
    String& result = *new String();
    HashStringValue* hash = value.to_hash();
    if (!hash) {
        append_attribute_value(result, value, language, forced);
        return result;
    }
    // The main value follows forced, the attributes force_attributes.
    if (Value* main_value = hash->get(String::Chars("value", 0)))
        append_attribute_value(result, *main_value, language, forced);
    Attribute_writer writer{result, language, flag_attributes, force_attributes};
    for (HashStringValue::Pair* pair = hash->first(); pair; pair = pair->next)
        writer.write(String::Chars(pair->key), *pair->value);
    return result;
}
