// VBool: a logical value; the two shared objects stand for every true and
// false an expression gives.
#ifndef ZORVEL_CORE_VBOOL_H
#define ZORVEL_CORE_VBOOL_H

#include "core/value.h"

class VBool : public VStateless_object {
public:
    explicit VBool(bool value) : value_(value) {}
    bool value() const { return value_; }

    // The shared true or false object.
    static VBool& get(bool value);

    const char* type_name() const override { return "bool"; }
    bool holds_bool() const override { return true; }
    bool holds_expr_result() const override { return true; }
    Value& to_expr_operand(bool) override { return get(value_); }
    const String& to_json(const Json_options&) override { return value_ ? true_text() : false_text(); }
    double to_double() const override { return value_; }
    int to_int() const override { return value_; }
    bool to_bool() const override { return value_; }
    VStateless_class* class_of() const override;

private:
    bool value_;
};

#endif
