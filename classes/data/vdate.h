// VDate: a moment in time, in seconds since the epoch. This first form holds
// the time and the type; the date class gives it its methods and fields.
#ifndef ZORVEL_CLASSES_DATA_VDATE_H
#define ZORVEL_CLASSES_DATA_VDATE_H

#include <ctime>

#include "core/value.h"
#include "core/value_classes.h"

class VDate : public VStateless_object {
public:
    explicit VDate(double seconds) : seconds_(seconds) {}
    double seconds() const { return seconds_; }

    const char* type_name() const override { return "date"; }
    bool holds_expr_result() const override { return true; }
    double to_double() const override { return seconds_; }
    VStateless_class* class_of() const override { return date_class; }

private:
    double seconds_;
};

#endif
