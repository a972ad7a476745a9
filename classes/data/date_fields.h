// Calendar fields of dates: reading datetime texts, the year range dates
// accept, ISO 8601 weeks, mktime with its one retry, and breaking a time
// into fields in a named time zone.
#ifndef ZORVEL_CLASSES_DATA_DATE_FIELDS_H
#define ZORVEL_CLASSES_DATA_DATE_FIELDS_H

#include <ctime>

class String;

// The year when it lies in 1970..2038, else "date.range" "year '%d' is out
// of valid range" (negative years included).
int check_year(int year);

// The fields of a datetime text: "YYYY-MM-DD hh:mm:ss.fraction" with any
// tail left off, "YYYY:MM:DD ..." (the EXIF form), "hh:mm[:ss]" for today,
// or a bare year. isdst is -1; months and days are not range-checked.
// Raises "date.range" for an empty text or a bad year, "number.format" for
// a piece that is no integer.
struct tm datetime_to_tm(const String& text);

// The month index 0-11 of a month number 1-12, clamped into that range.
inline int clamped_month_index(int month) { return (month < 1 ? 1 : month > 12 ? 12 : month) - 1; }

// mktime of fields in the process zone with isdst -1; a negative result is
// retried once with the hour lowered by one; -1 when that fails too.
time_t local_fields_to_time(struct tm fields);

// The ISO 8601 week of broken-down time (Thursday rule), and its year.
struct Iso_week {
    int week;
    int year;
};
Iso_week iso_week(const struct tm& fields);

// localtime of time with TZ set to zone for the call (empty: TZ unset;
// null: the process zone untouched); TZ is put back before it returns.
// False when localtime gave nothing.
bool local_tm_in_zone(time_t time, const char* zone, struct tm& result);

// Whether a zone name would make the C library read a file the name
// chooses: a leading ":" or "/", or a ".." component.
bool zone_names_a_file(const char* zone);

#endif
