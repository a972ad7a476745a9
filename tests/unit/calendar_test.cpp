// Month lengths and the leap-year rule.
#include "core/calendar.h"

#include <gtest/gtest.h>

// Months count from 0, so {1900, 1} is February of a century year not divisible by 400, giving 28;
// months -1 and 12 give 0 days.
TEST(DaysInMonth, FollowsTheTableAndTheLeapYearRule) {
    struct Case {
        int year;
        int month;
        int days;
    } cases[] = {
        {1900, 1, 28}, {2000, 1, 29}, {2024, 1, 29}, {2023, 1, 28}, {2023, 0, 31},
        {2023, 3, 30}, {2023, 6, 31}, {2023, 7, 31}, {2023, 11, 31}, {2023, 12, 0}, {2023, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(days_in_month(c.year, c.month), c.days) << c.year << "-" << c.month;
}
