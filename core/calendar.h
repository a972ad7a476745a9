// Calendar arithmetic of the Gregorian calendar shared by the date class.
#ifndef ZORVEL_CORE_CALENDAR_H
#define ZORVEL_CORE_CALENDAR_H

// The days of a month (index 0 for January to 11): 28 to 31, February having
// 29 in a year divisible by 4, and not by 100 unless by 400. An index outside
// 0-11 gives 0.
int days_in_month(int year, int month);

#endif
