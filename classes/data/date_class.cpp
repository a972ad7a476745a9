// The date class: making dates from the clock, texts, days and calendar
// fields, moving them, and writing them as SQL and HTTP texts.
#include "classes/data/date_class.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "classes/data/date_fields.h"
#include "classes/data/vdate.h"
#include "core/calendar.h"
#include "core/exception.h"
#include "core/vint.h"
#include "engine/builtin_classes.h"
#include "engine/call_params.h"
#include "engine/request.h"

namespace {

// A double, so a fractional number of days keeps its fraction in the product: 0.5 * 86400.0 is
// 43200.
const double seconds_per_day = 86400.0;

[[noreturn]] void fail_invalid_datetime() { throw Exception("date.range", nullptr, "invalid datetime"); }

// Gives the typed methods their VDate. The static_cast holds only because as_type("date") has just
// answered for that name, so the null test must stay before it.
VDate& self_date(Request& request) {
    Value* date = request.current_self().as_type("date");
    if (!date)
        throw Exception("zorvel.runtime", nullptr, "method of date called on %s", request.current_self().type_name());
    return static_cast<VDate&>(*date);
}

// Days as seconds, rounded to the nearest second (halves away from zero);
// -1 for a result that is negative, not a number or beyond time_t.
time_t days_to_seconds(double base, double days) {
    // Rounding applies to the offset alone, before base is added: 0.00001 days is 0.864 seconds
    // and counts as 1.
    double seconds = base + std::round(days * seconds_per_day);
    // Written as a negated >= so that NaN, which fails every comparison, is refused too. The upper
    // bound lies just under 2^63, which keeps the cast below defined for a 64-bit time_t.
    if (!(seconds >= 0) || seconds >= 9.2e18)
        return -1;
    return static_cast<time_t>(seconds);
}

void write_text(Request& request, const String& text) {
    // The text is appended in the request's current language, not marked clean.
    request.write_context()->append_string(text, request.language());
}

void date_now(Request& request, Call_params& params) {
    VDate& self = self_date(request);
    // The offset is in days and may be negative or fractional: -0.25 means 21600 seconds ago.
    // Without a parameter the date becomes the current second.
    double days = params.count() ? params.to_double(request, 0, "offset must be double") : 0;
    time_t when = days_to_seconds(static_cast<double>(::time(nullptr)), days);
    if (when < 0)
        fail_invalid_datetime();
    self.set_time(when);
}

// create and set with one parameter: its text when it has one, else its
// number as days since the epoch.
time_t time_from_one_parameter(Request& request, Call_params& params) {
    if (const String* text = params[0].to_string()) {
        time_t when = local_fields_to_time(datetime_to_tm(*text));
        if (when < 0)
            fail_invalid_datetime();
        return when;
    }
    // Counts from the epoch itself, with no zone applied: 1.5 gives 129600, which is 12:00 UTC on
    // 2 January 1970.
    time_t when = days_to_seconds(0, params.to_double(request, 0, "float days must be double"));
    struct tm fields;
    // The broken-down fields are thrown away. The call only proves that localtime can express the
    // moment, which it cannot when the year overflows an int.
    if (when < 0 || !localtime_r(&when, &fields))
        fail_invalid_datetime();
    return when;
}

// Needs at least two parameters, which date_create ensures by sending a single one to
// time_from_one_parameter. Only the year is range-checked; mktime carries the other fields over,
// so month 13 of 2024 becomes January 2025.
time_t time_from_fields(Request& request, Call_params& params) {
    struct tm fields;
    memset(&fields, 0, sizeof fields);
    fields.tm_year = check_year(params.to_int(request, 0, "year must be int")) - 1900;
    fields.tm_mon = params.to_int(request, 1, "month must be int") - 1;
    // The day defaults to 1 because mktime reads day 0 as the last day of the month before.
    fields.tm_mday = params.count() > 2 ? params.to_int(request, 2, "mday must be int") : 1;
    fields.tm_hour = params.count() > 3 ? params.to_int(request, 3, "hour must be int") : 0;
    fields.tm_min = params.count() > 4 ? params.to_int(request, 4, "minutes must be int") : 0;
    fields.tm_sec = params.count() > 5 ? params.to_int(request, 5, "seconds must be int") : 0;
    time_t when = local_fields_to_time(fields);
    if (when < 0)
        fail_invalid_datetime();
    return when;
}

void date_create(Request& request, Call_params& params) {
    VDate& self = self_date(request);
    // The time is worked out completely before set_time, so a conversion that throws leaves the
    // date as it was.
    time_t when = params.count() == 1 ? time_from_one_parameter(request, params) : time_from_fields(request, params);
    self.set_time(when);
}

void date_sql_string(Request& request, Call_params&) { write_text(request, self_date(request).sql_string()); }

void date_gmt_string(Request& request, Call_params&) { write_text(request, self_date(request).gmt_string()); }

// Works with or without a date object. A date supplies its own local year and month and the
// parameters are not read; otherwise both must be given. Either way month ends up zero-based, as
// days_in_month is handed it: a given 2 becomes 1, and 15 is clamped to 11.
void date_last_day(Request& request, Call_params& params) {
    int year;
    int month;
    if (Value* date = request.current_self().as_type("date")) {
        struct tm fields = static_cast<VDate*>(date)->local_tm();
        year = fields.tm_year + 1900;
        month = fields.tm_mon;
    } else {
        if (params.count() != 2)
            throw Exception("zorvel.runtime", nullptr, "year and month must be defined");
        year = check_year(params.to_int(request, 0, "year must be int"));
        month = clamped_month_index(params.to_int(request, 1, "month must be int"));
    }
    request.write_result(*new VInt(days_in_month(year, month)));
}

// The field moves of one roll; only one of them is not zero.
struct Roll_offsets {
    int years = 0;
    int months = 0;
    int days = 0;
    // Tells a roll by days from the others even when the offset is 0; rolled_time then accepts
    // whatever month the result falls in.
    bool day_given = false;
};

// Adds in long long so the sum itself cannot overflow, and accepts only half of int's range,
// leaving mktime room to carry between fields. On failure result is left untouched.
bool add_fits(int base, int offset, int& result) {
    long long sum = static_cast<long long>(base) + offset;
    if (sum < INT_MIN / 2 || sum > INT_MAX / 2)
        return false;
    result = static_cast<int>(sum);
    return true;
}

// Moves time by the offsets at noon, stepping back over days the target
// month lacks, then puts the original time of day back.
time_t rolled_time(time_t time, const Roll_offsets& offsets) {
    struct tm original;
    if (!local_tm_in_zone(time, nullptr, original))
        throw Exception("date.range", nullptr, "bad resulting time (seconds from epoch=%d)", static_cast<int>(time));
    // The remainder keeps the sign of its left side, so 12 is added before the second one: January
    // (0) rolled by -1 gives -1, then 11, December.
    int wanted_month = ((original.tm_mon + offsets.months) % 12 + 12) % 12;
    const int last_adjustment = -3;
    // Three steps back are enough, since 31 - 3 = 28 exists in every month. For 31 January 2023
    // plus one month, days 31, 30 and 29 all spill into March, and the fourth pass lands on 28
    // February.
    for (int adjustment = 0; adjustment >= last_adjustment; --adjustment) {
        // Each pass restarts from the original, because mktime rewrites the fields it is given.
        struct tm fields = original;
        bool fits = add_fits(original.tm_year, offsets.years, fields.tm_year) &&
                    add_fits(original.tm_mon, offsets.months, fields.tm_mon) &&
                    add_fits(original.tm_mday, (adjustment == 0 ? offsets.days : 0) + adjustment, fields.tm_mday);
        // Noon keeps the date from slipping to a neighbouring day when a DST change falls around
        // midnight.
        fields.tm_hour = 12;
        fields.tm_min = 0;
        fields.tm_sec = 0;
        fields.tm_isdst = -1;
        time_t moved = fits ? mktime(&fields) : -1;
        if (moved < 0)
            throw Exception("date.range", nullptr, "bad resulting time (rolled out of valid date range)");
        // mktime has normalised the fields by now, so a different month means the day did not
        // exist there. A roll by days may cross months and is taken on the first pass.
        if (!offsets.day_given && fields.tm_mon != wanted_month)
            continue;
        struct tm result;
        if (!local_tm_in_zone(moved, nullptr, result))
            throw Exception("date.range", nullptr, "bad resulting time (seconds from epoch=%d)",
                            static_cast<int>(moved));
        result.tm_hour = original.tm_hour;
        result.tm_min = original.tm_min;
        result.tm_sec = original.tm_sec;
        // The target day may have another DST state than the original, so mktime decides it anew.
        // A date at 09:00 in winter thus stays at 09:00 when rolled into summer.
        result.tm_isdst = -1;
        time_t rebuilt = mktime(&result);
        if (rebuilt < 0)
            throw Exception("date.range", nullptr, "bad resulting time (after reconstruction)");
        return rebuilt;
    }
    throw Exception("date.range", nullptr, "bad resulting time (day hole still with %d day adjustment)",
                    last_adjustment);
}

void date_roll(Request& request, Call_params& params) {
    VDate& self = self_date(request);
    const String& what = params.as_string(0, "'what' must be string");
    // A zone roll changes only the date's zone and returns before any time is computed.
    if (name_is(what, "TZ")) {
        self.set_zone(params.as_string(1, "'TZ' must be string"));
        return;
    }
    Roll_offsets offsets;
    if (name_is(what, "year"))
        offsets.years = params.to_int(request, 1, "offset must be int");
    else if (name_is(what, "month"))
        offsets.months = params.to_int(request, 1, "offset must be int");
    else if (name_is(what, "day")) {
        offsets.days = params.to_int(request, 1, "offset must be int");
        offsets.day_given = true;
    } else
        throw Exception("zorvel.runtime", &what, "must be year|month|day|TZ");
    // The original time is replaced only once rolled_time has succeeded. It breaks down and
    // rebuilds the time in the process zone, not in the one set by a TZ roll.
    self.set_time(rolled_time(self.time(), offsets));
}

void date_unix_timestamp(Request& request, Call_params& params) {
    VDate& self = self_date(request);
    if (params.count() == 0) {
        request.write_result(time_as_number(self.time()));
        return;
    }
    // Zero is the time new_instance starts with and stands for a date not yet set, so a date that
    // really is at the epoch can still be given a timestamp.
    if (self.time() != 0)
        throw Exception("zorvel.runtime", nullptr, "date object already constructed");
    int when = params.to_int(request, 0, "Unix timestamp must be integer");
    self.set_time(when);
}

Methoded* make_date_class() { return &date_class_object(); }

Builtin_class_provider provider(BUILTIN_DATE, make_date_class);

}  // namespace

// The two numbers are the least and most parameters, and the handlers lean on them: date_create
// indexes params[0] unchecked, and time_from_fields reads up to six. last-day is CT_ANY because it
// also runs without a date.
MDate::MDate() : Methoded("date") {
    const Method::Call_type dynamic = Method::CT_DYNAMIC;
    register_native("now", dynamic, date_now, 0, 1);
    register_native("create", dynamic, date_create, 1, 6);
    register_native("set", dynamic, date_create, 1, 6);
    register_native("sql-string", dynamic, date_sql_string, 0, 0);
    register_native("gmt-string", dynamic, date_gmt_string, 0, 0);
    register_native("last-day", Method::CT_ANY, date_last_day, 0, 2);
    register_native("roll", dynamic, date_roll, 2, 2);
    register_native("calendar", Method::CT_STATIC, date_calendar, 3, 4);
    register_native("unix-timestamp", dynamic, date_unix_timestamp, 0, 1);
}

Value* MDate::new_instance(Pool&) { return new VDate(0); }

MDate& date_class_object() {
    static MDate* made = nullptr;
    if (!made) {
        made = new MDate();
        // Assigned once, after construction has finished, so date_class and the returned reference
        // name the same object.
        date_class = made;
    }
    return *made;
}
