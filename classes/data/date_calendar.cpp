// ^date:calendar: the month table (weeks as rows, with the ISO week and its
// year) and the week table (one row per day) of the date class.
#include <cstring>

#include "classes/data/date_class.h"
#include "classes/data/date_fields.h"
#include "classes/data/vtable.h"
#include "core/calendar.h"
#include "core/exception.h"
#include "core/table.h"
#include "core/text_format.h"
#include "engine/call_params.h"
#include "engine/request.h"

namespace {

const int days_per_week = 7;
const time_t seconds_per_day = 86400;

Table_columns& columns_of(const char* const* names, size_t count) {
    Table_columns& columns = *new Table_columns(count);
    for (size_t i = 0; i < count; ++i)
        columns.push(new String(names[i], L_CLEAN));
    return columns;
}

// The empty month table all month calendars are copied from.
const Table& month_template() {
    static const char* const names[] = {"0", "1", "2", "3", "4", "5", "6", "week", "year"};
    static Table* made = new Table(&columns_of(names, 9), 0);
    return *made;
}

struct tm date_fields(int year, int month, int day, int hour) {
    struct tm fields;
    memset(&fields, 0, sizeof fields);
    fields.tm_year = year - 1900;
    fields.tm_mon = month;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_isdst = -1;
    return fields;
}

[[noreturn]] void fail_invalid_date() { throw Exception("date.range", nullptr, "invalid date"); }

// Rows of seven days from the week holding the 1st until the month's last
// day is placed; the Thursday of each row names its ISO week.
Table& month_table(int year, int month, bool monday_first) {
    struct tm first = date_fields(year, month, 1, 0);
    if (mktime(&first) < 0)
        fail_invalid_date();
    int weekday = first.tm_wday;
    int day = monday_first ? 2 - weekday - (weekday == 0 ? days_per_week : 0) : 1 - weekday;
    int thursday_column = monday_first ? 3 : 4;
    int last_day = days_in_month(year, month);

    Table& table = *new Table(month_template(), Table_options());
    for (; day <= last_day; day += days_per_week) {
        Table_row& row = *new Table_row(days_per_week + 2);
        for (int column = 0; column < days_per_week; ++column) {
            int cell_day = day + column;
            row.push(cell_day >= 1 && cell_day <= last_day ? &String::from_int(cell_day, "%02d") : new String());
        }
        struct tm thursday = date_fields(year, month, day + thursday_column, 12);
        mktime(&thursday);
        Iso_week week = iso_week(thursday);
        row.push(&String::from_int(week.week, "%02d"));
        row.push(&String::from_int(week.year, "%04d"));
        table.push(&row);
    }
    return table;
}

// The seven days of the week holding the given day, from its Sunday or
// Monday, stepping a day at a time from 18:00.
Table& week_table(int year, int month, int day, bool monday_first) {
    static const char* const names[] = {"year", "month", "day", "weekday"};
    struct tm fields = date_fields(year, month, day, 18);
    time_t when = mktime(&fields);
    if (when < 0)
        fail_invalid_date();
    int weekday = fields.tm_wday;
    int back = monday_first ? (weekday == 0 ? 6 : weekday - 1) : weekday;
    when -= back * seconds_per_day;

    Table& table = *new Table(&columns_of(names, 4), days_per_week);
    for (int i = 0; i < days_per_week; ++i, when += seconds_per_day) {
        struct tm broken;
        if (!local_tm_in_zone(when, nullptr, broken))
            fail_invalid_date();
        Table_row& row = *new Table_row(4);
        row.push(&String::from_int(broken.tm_year + 1900, "%04d"));
        row.push(&String::from_int(broken.tm_mon + 1, "%02d"));
        row.push(&String::from_int(broken.tm_mday, "%02d"));
        row.push(&String::from_int(broken.tm_wday, "%02d"));
        table.push(&row);
    }
    return table;
}

}  // namespace

void date_calendar(Request& request, Call_params& params) {
    const String& format = params.as_string(0, "format must be strig");
    bool monday_first = name_is(format, "rus");
    if (!monday_first && !name_is(format, "eng"))
        throw Exception("zorvel.runtime", &format, "must be rus|eng");
    int year = check_year(params.to_int(request, 1, "year must be int"));
    int month = clamped_month_index(params.to_int(request, 2, "month must be int"));
    Table& table = params.count() == 3
                       ? month_table(year, month, monday_first)
                       : week_table(year, month, params.to_int(request, 3, "day must be int"), monday_first);
    request.write_result(*new VTable(table));
}
