// Dates in their own zones: the TZ swap puts the process's TZ back exactly,
// names that would open a chosen file are refused, ISO weeks follow the
// Thursday rule in every year, and the JSON forms.
#include "classes/data/date_fields.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "classes/data/vdate.h"
#include "core/exception.h"
#include "core/json_options.h"

namespace {

// Restores the test process's TZ after each test.
class DateZone : public ::testing::Test {
protected:
    // The value is copied into a string because the pointer from getenv may no longer be valid
    // once a test calls setenv.
    void SetUp() override {
        const char* current = getenv("TZ");
        had_zone_ = current != nullptr;
        if (current)
            saved_ = current;
    }
    void TearDown() override {
        if (had_zone_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        // Changing the variable alone does not update the C library's zone data; tzset makes it
        // read TZ again.
        tzset();
    }

private:
    // Tells an unset TZ from an empty one; saved_ is empty in both cases.
    bool had_zone_ = false;
    std::string saved_;
};

const time_t noon_july_2024 = 1719835200;  // 2024-07-01 12:00:00 UTC

}  // namespace

TEST_F(DateZone, SwapPutsEveryFormOfTzBack) {
    struct tm fields;
    setenv("TZ", "America/New_York", 1);
    tzset();
    // Tokyo is nine hours ahead of UTC, so noon becomes 21.
    ASSERT_TRUE(local_tm_in_zone(noon_july_2024, "Asia/Tokyo", fields));
    EXPECT_EQ(fields.tm_hour, 21);
    EXPECT_STREQ(getenv("TZ"), "America/New_York");

    // An empty TZ is a value of its own and must come back as empty, not as unset.
    setenv("TZ", "", 1);
    ASSERT_TRUE(local_tm_in_zone(noon_july_2024, "Asia/Tokyo", fields));
    ASSERT_NE(getenv("TZ"), nullptr);
    EXPECT_STREQ(getenv("TZ"), "");

    // The opposite case: an unset TZ must be removed again, not left as an empty string.
    unsetenv("TZ");
    ASSERT_TRUE(local_tm_in_zone(noon_july_2024, "Asia/Tokyo", fields));
    EXPECT_EQ(getenv("TZ"), nullptr);

    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    // An empty name means UTC, hence 12. A null name, below, means the process's own zone, which
    // is Tokyo at this point, hence 21.
    ASSERT_TRUE(local_tm_in_zone(noon_july_2024, "", fields));
    EXPECT_EQ(fields.tm_hour, 12);
    EXPECT_STREQ(getenv("TZ"), "Asia/Tokyo");
    ASSERT_TRUE(local_tm_in_zone(noon_july_2024, nullptr, fields));
    EXPECT_EQ(fields.tm_hour, 21);
}

TEST_F(DateZone, NamesThatChooseAFileAreRefused) {
    // Refused are a leading colon, a leading slash, and ".." as a complete path component in any
    // position.
    for (const char* name : {":UTC", "/etc/localtime", "..", "../x", "Europe/../../etc/passwd", "a/.."})
        EXPECT_TRUE(zone_names_a_file(name)) << name;
    // Dots alone are no reason to refuse: in "a..b" and "..." no component equals "..". Slashes
    // inside a name are normal for zones.
    for (const char* name : {"", "UTC", "Europe/Berlin", "EST5EDT", "a..b", "...", "America/Argentina/Cordoba"})
        EXPECT_FALSE(zone_names_a_file(name)) << name;
    VDate date(0);
    EXPECT_THROW(date.set_zone(*new String("/etc/passwd", L_CLEAN)), Exception);
    // The refused name leaves the date as it was, with no zone set.
    EXPECT_EQ(date.zone(), nullptr);
}

TEST_F(DateZone, IsoWeeksByTheThursdayRule) {
    struct Case {
        int year, month, day, week, week_year;
    };
    // A week belongs to the year that contains its Thursday. 2021-01-01 is a Friday whose Thursday
    // is 2020-12-31, so it falls in week 53 of 2020; 2024-12-31 is a Tuesday whose Thursday is
    // 2025-01-02, so it is in week 1 of 2025.
    const Case cases[] = {
        {2021, 1, 1, 53, 2020}, {2024, 12, 31, 1, 2025}, {2026, 1, 1, 1, 2026}, {2027, 1, 3, 53, 2026},
        {2008, 12, 29, 1, 2009}, {2010, 1, 3, 53, 2009}, {2100, 1, 1, 53, 2099}, {2101, 1, 3, 1, 2101},
        {2105, 1, 1, 1, 2105}, {2024, 5, 16, 20, 2024},
    };
    setenv("TZ", "UTC", 1);
    tzset();
    for (const Case& c : cases) {
        struct tm fields = {};
        // struct tm counts years from 1900 and months from 0.
        fields.tm_year = c.year - 1900;
        fields.tm_mon = c.month - 1;
        fields.tm_mday = c.day;
        fields.tm_hour = 12;
        // mktime also fills in the weekday and day of the year, which would otherwise stay 0. Some
        // of these dates lie past 2038, so the check needs a time_t wider than 32 signed bits.
        ASSERT_GE(mktime(&fields), 0);
        Iso_week week = iso_week(fields);
        EXPECT_EQ(week.week, c.week) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(week.year, c.week_year) << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST_F(DateZone, JsonFormsFollowTheOptions) {
    setenv("TZ", "UTC", 1);
    tzset();
    VDate date(784111777);
    // The process runs in UTC, so the Tokyo time below can come only from the date's own zone:
    // 08:49:37 + 9 hours = 17:49:37.
    date.set_zone(*new String("Asia/Tokyo", L_CLEAN));
    Json_options options;
    EXPECT_STREQ(date.to_json(options).flatten(), "\"1994-11-06 17:49:37\"");
    options.date_format = Json_options::DATE_GMT_STRING;
    // This form is in GMT whatever zone the date carries.
    EXPECT_STREQ(date.to_json(options).flatten(), "\"Sun, 06 Nov 1994 08:49:37 GMT\"");
    options.date_format = Json_options::DATE_UNIX_TIMESTAMP;
    EXPECT_STREQ(date.to_json(options).flatten(), "784111777");
    // The value is above 2147483647, the largest signed 32-bit number, so it must be printed
    // without narrowing. The options still ask for a timestamp.
    VDate late(2177362800);
    EXPECT_STREQ(late.to_json(options).flatten(), "2177362800");
    // As a number, a date is counted in days: the seconds divided by 86400, fraction included.
    EXPECT_DOUBLE_EQ(date.to_double(), 784111777 / 86400.0);
}
