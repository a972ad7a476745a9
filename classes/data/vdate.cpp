// The date value: its time, zone, texts, elements and JSON forms.
#include "classes/data/vdate.h"

#include <climits>
#include <cstring>

#include "classes/data/date_fields.h"
#include "core/calendar.h"
#include "core/exception.h"
#include "core/json_options.h"
#include "core/text_format.h"
#include "core/vdouble.h"
#include "core/vint.h"
#include "core/vstring.h"
#include "engine/stateless_class.h"

namespace {

// Holds a date as seconds since the epoch plus an optional zone and derives every text and number
// from them on request. The setters check their argument before storing it, so a rejected time or
// zone leaves the date as it was. local_tm breaks the time down in the zone, and sql_string, the
// calendar elements and the default JSON form all go through it. gmt_string and the timestamp JSON
// form read the seconds alone and ignore the zone. No derived result is kept, so a setter takes
// effect at the next read.
const char* const day_names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const month_names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The calendar field of that name, or false for an unknown name.
bool calendar_field(const struct tm& fields, const char* name, int& value) {
    struct Field {
        const char* name;
        int value;
    };
    // The week is computed up front on each call, whichever field is asked for, because the table
    // below holds ready values.
    Iso_week week = iso_week(fields);
    // Only year and month are shifted from their struct tm form: tm_year 124 gives 2024 and tm_mon
    // 0 gives 1. Weekday (0 is Sunday) and yearday (0 is January 1) stay zero-based.
    const Field table[] = {
        {"year", fields.tm_year + 1900}, {"month", fields.tm_mon + 1},   {"day", fields.tm_mday},
        {"hour", fields.tm_hour},        {"minute", fields.tm_min},      {"second", fields.tm_sec},
        {"weekday", fields.tm_wday},     {"yearday", fields.tm_yday},    {"daylightsaving", fields.tm_isdst},
        {"week", week.week},             {"weekyear", week.year},
    };
    for (const Field& field : table)
        if (strcmp(field.name, name) == 0) {
            value = field.value;
            return true;
        }
    return false;
}

// Needs a value from 0 to 99 and writes no terminator; 7 becomes "07". The returned position lets
// calls be chained.
char* put_two_digits(char* at, int value) {
    at[0] = static_cast<char>('0' + value / 10);
    at[1] = static_cast<char>('0' + value % 10);
    return at + 2;
}

// "%Y-%m-%d %H:%M:%S" of fields into text (room for 64 bytes), written by
// hand for four-digit years: strftime costs a dozen times more.
size_t format_sql_datetime(const struct tm& fields, char* text) {
    int year = fields.tm_year + 1900;
    // Outside four digits the halves no longer fit put_two_digits: year 10000 would pass 100,
    // whose first character comes out as ':'.
    if (year < 1000 || year > 9999)
        return strftime(text, 64, "%Y-%m-%d %H:%M:%S", &fields);
    // The year goes out in two halves: 2024 gives 20, then 24.
    char* at = put_two_digits(text, year / 100);
    at = put_two_digits(at, year % 100);
    *at++ = '-';
    at = put_two_digits(at, fields.tm_mon + 1);
    *at++ = '-';
    at = put_two_digits(at, fields.tm_mday);
    *at++ = ' ';
    at = put_two_digits(at, fields.tm_hour);
    *at++ = ':';
    at = put_two_digits(at, fields.tm_min);
    *at++ = ':';
    at = put_two_digits(at, fields.tm_sec);
    *at = '\0';
    // The terminator is not counted, as with strftime, so both paths give the same kind of length;
    // here it is 19.
    return static_cast<size_t>(at - text);
}

const String& quoted_for_json(const String& text) {
    String& result = *new String();
    result.append_cstr("\"", L_AS_IS);
    text.append_into(result, L_JSON, true);
    result.append_cstr("\"", L_AS_IS);
    return result;
}

}  // namespace

void VDate::set_time(time_t time) {
    if (time < 0)
        throw Exception("date.range", nullptr, "invalid datetime");
    time_ = time;
}

void VDate::set_zone(const String& zone) {
    const char* text = zone.flatten();
    if (zone_names_a_file(text))
        throw Exception("date.range", &zone, "time zone name may not name a file");
    // The date keeps the address of the caller's String, so that object must outlive the date. The
    // pointer and the flat text change together: zone answers from one, local_tm from the other.
    zone_ = &zone;
    zone_text_ = text;
}

struct tm VDate::local_tm() const {
    struct tm fields;
    if (!local_tm_in_zone(time_, zone_text_, fields))
        throw Exception("date.range", nullptr, "invalid datetime (after changing TZ)");
    return fields;
}

const String& VDate::sql_string() const {
    struct tm fields = local_tm();
    char text[64];
    size_t length = format_sql_datetime(fields, text);
    // The buffer ends with this call, so the String is given a duplicate.
    return *new String(safe_strdup(text, length), length, L_CLEAN);
}

const String& VDate::gmt_string() const {
    struct tm fields;
    if (!gmtime_r(&time_, &fields))
        throw Exception("date.range", nullptr, "invalid datetime");
    char text[64];
    // Day and month names come from the tables above because strftime's %a and %b would follow the
    // process locale.
    int length = zv_snprintf(text, sizeof text, "%s, %.2d %s %.4d %.2d:%.2d:%.2d GMT", day_names[fields.tm_wday],
                             fields.tm_mday, month_names[fields.tm_mon], fields.tm_year + 1900, fields.tm_hour,
                             fields.tm_min, fields.tm_sec);
    return *new String(safe_strdup(text, static_cast<size_t>(length)), static_cast<size_t>(length), L_CLEAN);
}

// The operand counts days: 129600 seconds give 1.5.
Value& VDate::to_expr_operand(bool) { return *new VDouble(to_double()); }

const String& VDate::to_json(const Json_options& options) {
    switch (options.date_format) {
    case Json_options::DATE_GMT_STRING:
        return quoted_for_json(gmt_string());
    case Json_options::DATE_UNIX_TIMESTAMP: {
        char text[32];
        int length = zv_snprintf(text, sizeof text, "%lld", static_cast<long long>(time_));
        // Returned without quotes, so the JSON value is a number.
        return *new String(safe_strdup(text, static_cast<size_t>(length)), static_cast<size_t>(length), L_AS_IS);
    }
    case Json_options::DATE_SQL_STRING:
        break;
    }
    return quoted_for_json(sql_string());
}

Value* VDate::read_element(const String& name) {
    if (Value* element = VStateless_object::read_element(name))
        return element;
    // Answered before local_tm, so the zone can still be read when the time cannot be broken down
    // in it. Without a zone the element is an empty string.
    if (name_is(name, "TZ"))
        return new VString(zone_ ? *zone_ : *new String());
    struct tm fields = local_tm();
    int value;
    if (!calendar_field(fields, name.flatten(), value))
        throw_with_type("%s field not found", &name);
    return new VInt(value);
}

Value& time_as_number(time_t time) {
    // 2147483647 is the last time given as an int; 2147483648 becomes a double.
    if (time <= INT_MAX)
        return *new VInt(static_cast<int>(time));
    return *new VDouble(static_cast<double>(time));
}
