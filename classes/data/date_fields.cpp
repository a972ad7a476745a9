// Reading datetime texts, the accepted year range, ISO weeks and mktime
// with its retry.
#include "classes/data/date_fields.h"

#include <cctype>
#include <cstring>

#include "core/exception.h"
#include "core/memory.h"
#include "core/number_text.h"
#include "core/string.h"

namespace {

// Cuts the piece up to the next delimiter from *cursor and moves past it;
// without a delimiter the piece is the rest and *cursor becomes null. Null
// when *cursor is already null.
char* cut(char** cursor, char delimiter) {
    char* piece = *cursor;
    // Passing null through lets callers chain cuts without testing each one: once the text runs
    // out, every later piece is null.
    if (!piece)
        return nullptr;
    // Overwrites the delimiter in place, so the text must be a writable copy. Two delimiters in a
    // row give an empty piece, not null.
    char* end = strchr(piece, delimiter);
    if (end) {
        *end = '\0';
        *cursor = end + 1;
    } else {
        *cursor = nullptr;
    }
    return piece;
}

// The default stands in only for a null piece; an empty one still goes to text_to_int.
int piece_to_int(const char* piece, int missing) { return piece ? text_to_int(piece, nullptr) : missing; }

// Stops at the first non-digit, the terminator included, so a short text is never read past its
// end. The cast is needed because isdigit is undefined for negative char values.
bool starts_exif_form(const char* text) {
    for (int i = 0; i < 4; ++i)
        if (!isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return text[4] == ':';
}

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_year(int year) { return is_leap_year(year) ? 366 : 365; }

}  // namespace

int check_year(int year) {
    // A negative year wraps to a huge value, -1 to 4294967295, and fails the upper bound.
    unsigned value = static_cast<unsigned>(year);
    if (value < 1970 || value > 2038)
        throw Exception("date.range", nullptr, "year '%d' is out of valid range", year);
    return year;
}

struct tm datetime_to_tm(const String& text) {
    const char* flat = text.flatten();
    if (!*flat)
        throw Exception("date.range", nullptr, "empty string is not valid datetime");
    struct tm fields;
    memset(&fields, 0, sizeof fields);
    fields.tm_isdst = -1;

    // cut writes into its text, so it works on a copy and flat stays whole for the second attempt
    // below.
    char* cursor = safe_strdup(flat);
    char date_separator = starts_exif_form(flat) ? ':' : '-';
    char* year = cut(&cursor, date_separator);
    char* month = cut(&cursor, date_separator);
    char* day = cut(&cursor, ' ');
    // A month piece exists only if the separator was found. "2024-05" takes this branch with day,
    // hour, minute and second null and yields 1 May 2024, 00:00:00.
    if (month) {
        char* hour = cut(&cursor, ':');
        char* minute = cut(&cursor, ':');
        // Cutting at the dot leaves the fraction behind in cursor, where it is not read.
        char* second = cut(&cursor, '.');
        fields.tm_year = check_year(piece_to_int(year, 0)) - 1900;
        fields.tm_mon = piece_to_int(month, 0) - 1;
        fields.tm_mday = piece_to_int(day, 1);
        fields.tm_hour = piece_to_int(hour, 0);
        fields.tm_min = piece_to_int(minute, 0);
        fields.tm_sec = piece_to_int(second, 0);
        return fields;
    }

    // The first attempt ran cursor to null looking for a date separator, so the time form starts
    // over on a fresh copy.
    cursor = safe_strdup(flat);
    char* hour = cut(&cursor, ':');
    char* minute = cut(&cursor, ':');
    char* second = cut(&cursor, '.');
    // Without a colon the whole text is a year: "2024" gives 1 January at midnight, the month and
    // time staying zero from the memset.
    if (!minute) {
        fields.tm_year = check_year(text_to_int(flat, nullptr)) - 1900;
        fields.tm_mday = 1;
        return fields;
    }
    time_t now = ::time(nullptr);
    // Supplies today's date. It also fills in the current DST state, hence the reset to -1 after
    // the time is replaced.
    localtime_r(&now, &fields);
    fields.tm_hour = piece_to_int(hour, 0);
    fields.tm_min = piece_to_int(minute, 0);
    fields.tm_sec = piece_to_int(second, 0);
    fields.tm_isdst = -1;
    return fields;
}

time_t local_fields_to_time(struct tm fields) {
    struct tm attempt = fields;
    attempt.tm_isdst = -1;
    time_t result = mktime(&attempt);
    if (result >= 0)
        return result;
    // A wall-clock time that a DST change skips, just after midnight.
    attempt = fields;
    attempt.tm_isdst = -1;
    // Hour 0 becomes -1, which mktime carries back: a skipped 00:30 turns into 23:30 of the day
    // before. The attempt was reloaded from fields because mktime may have altered it.
    --attempt.tm_hour;
    result = mktime(&attempt);
    return result >= 0 ? result : -1;
}

// Reads tm_wday and tm_yday, so fields must come from mktime or localtime. Friday 1 January 2021
// has its Thursday at day -1, which becomes day 365 of 2020: week 53 of 2020. Tuesday 31 December
// 2024 has it at 367, which becomes day 1 of 2025: week 1 of 2025.
Iso_week iso_week(const struct tm& fields) {
    int year = fields.tm_year + 1900;
    int days_since_monday = (fields.tm_wday + 6) % 7;
    // The week's Thursday decides which year the week belongs to.
    int thursday = fields.tm_yday - days_since_monday + 3;
    if (thursday < 0) {
        // The year changes first here because the days added are those of the previous year; the
        // branch below subtracts the current year's days before moving on.
        --year;
        thursday += days_in_year(year);
    } else if (thursday >= days_in_year(year)) {
        thursday -= days_in_year(year);
        ++year;
    }
    return {thursday / 7 + 1, year};
}

bool zone_names_a_file(const char* zone) {
    if (zone[0] == ':' || zone[0] == '/')
        return true;
    for (const char* part = zone; part; ) {
        const char* slash = strchr(part, '/');
        size_t length = slash ? static_cast<size_t>(slash - part) : strlen(part);
        // Only a component that is exactly ".." counts, so "a/../b" matches and "a..b" does not.
        if (length == 2 && part[0] == '.' && part[1] == '.')
            return true;
        part = slash ? slash + 1 : nullptr;
    }
    return false;
}
