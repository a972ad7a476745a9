// VDouble: a floating-point value.
#ifndef ZORVEL_CORE_VDOUBLE_H
#define ZORVEL_CORE_VDOUBLE_H

#include <cstdint>

#include "core/cell_cache.h"
#include "core/value.h"

class VDouble : public VStateless_object {
public:
    explicit VDouble(double value) : value_(value) {}
    double value() const { return value_; }
    // Changes the number in place (in-place number methods, temporaries the
    // executor reuses).
    void set_value(double value) { value_ = value; }

    ZV_CELL_CACHED(VDouble)

    // Whether value is a VDouble: its type name is this very class's text.
    static bool is(const Value& value) { return value.type_name() == type_text; }

    const char* type_name() const override { return type_text; }
    bool holds_expr_result() const override { return true; }
    Value& to_expr_operand(bool) override { return *new VDouble(value_); }
    // "%g" for a fraction, "%.0f" for an integral value, at most 39 characters.
    const String* to_string() const override;
    // Its text; NaN and the infinities, which JSON has no form for, are null.
    const String& to_json(const Json_options&) override;
    double to_double() const override { return value_; }
    // Truncated toward zero; out of the 32-bit range or NaN: -2147483648.
    int to_int() const override { return int_of(value_); }
    // The int of a double, as to_int gives it.
    static int int_of(double value) {
        if (!(value >= INT32_MIN && value < static_cast<double>(INT32_MAX) + 1))
            return INT32_MIN;
        return static_cast<int>(value);
    }
    bool to_bool() const override { return value_ != 0; }
    VStateless_class* class_of() const override;

private:
    static const char type_text[];
    double value_;
};

#endif
