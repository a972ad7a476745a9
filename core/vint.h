// VInt: a 32-bit signed integer value.
#ifndef ZORVEL_CORE_VINT_H
#define ZORVEL_CORE_VINT_H

#include <cstdint>

#include "core/cell_cache.h"
#include "core/value.h"

class VInt : public VStateless_object {
public:
    explicit VInt(int32_t value) : value_(value) {}
    int32_t value() const { return value_; }
    // Changes the number in place (in-place number methods, loop counters,
    // temporaries the executor reuses).
    void set_value(int32_t value) { value_ = value; }

    ZV_CELL_CACHED(VInt)

    // Whether value is a VInt: its type name is this very class's text.
    static bool is(const Value& value) { return value.type_name() == type_text; }

    const char* type_name() const override { return type_text; }
    bool holds_expr_result() const override { return true; }
    Value& to_expr_operand(bool) override { return *new VInt(value_); }
    const String* to_string() const override;
    const String& to_json(const Json_options&) override { return *to_string(); }
    double to_double() const override { return value_; }
    int to_int() const override { return value_; }
    bool to_bool() const override { return value_ != 0; }
    VStateless_class* class_of() const override;

private:
    static const char type_text[];
    int32_t value_;
};

#endif
