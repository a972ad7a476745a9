// VDate: a script's point in time, seconds since the epoch plus an optional
// time zone name. The zone matters only where the date is broken into
// calendar fields for output (its elements, sql-string, last-day, the
// sql-string JSON form); everything that builds or moves a date works in
// the process time zone. In expressions a date is its number of days since
// the epoch, with fraction.
#ifndef ZORVEL_CLASSES_DATA_VDATE_H
#define ZORVEL_CLASSES_DATA_VDATE_H

#include <ctime>

#include "core/value.h"
#include "core/value_classes.h"

class VDate : public VStateless_object {
public:
    // A date at time (seconds since the epoch, not negative) without zone.
    explicit VDate(time_t time) : time_(time), zone_(nullptr), zone_text_(nullptr) {}

    time_t time() const { return time_; }
    // Raises "date.range" "invalid datetime" for a negative time.
    void set_time(time_t time);
    // The zone as the script gave it, null when none.
    const String* zone() const { return zone_; }
    // Sets the zone; names that make the C library open a file the text
    // names (a leading ":" or "/", a ".." component) raise "date.range".
    void set_zone(const String& zone);

    // The broken-down time in the date's zone (the process zone when it has
    // none); "date.range" "invalid datetime (after changing TZ)" when the
    // time can not be broken.
    struct tm local_tm() const;
    // The "%Y-%m-%d %H:%M:%S" text of local_tm.
    const String& sql_string() const;
    // The RFC 1123 text of the time in UTC.
    const String& gmt_string() const;

    const char* type_name() const override { return "date"; }
    bool holds_expr_result() const override { return true; }
    Value& to_expr_operand(bool keep_string) override;
    const String& to_json(const Json_options& options) override;
    double to_double() const override { return static_cast<double>(time_) / 86400.0; }
    bool to_bool() const override { return time_ != 0; }
    // The class's elements, then "TZ", then the calendar fields.
    Value* read_element(const String& name) override;
    VStateless_class* class_of() const override { return date_class; }

private:
    time_t time_;
    const String* zone_;
    const char* zone_text_;
};

// The time as a script number: an int when it fits in 32 bits, else a
// double holding the exact value.
Value& time_as_number(time_t time);

#endif
