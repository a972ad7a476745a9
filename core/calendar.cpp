// The month lengths and the leap-year rule.
#include "core/calendar.h"

namespace {

const int month_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const int february = 1;

// 1900 divides by 100 but not by 400, so it is no leap year; 2000 divides by 400 and is one.
bool is_leap_year(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

}  // namespace

int days_in_month(int year, int month) {
    // Keeps the table index in range.
    if (month < 0 || month > 11)
        return 0;
    if (month == february && is_leap_year(year))
        return 29;
    return month_days[month];
}
