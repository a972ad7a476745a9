// The floating-point value and its text form.
#include "core/vdouble.h"

#include <cmath>
#include <cstdint>

#include "core/text_format.h"
#include "core/value_classes.h"

namespace {

const size_t number_buffer_size = 40;

}  // namespace

const String* VDouble::to_string() const {
    char buffer[number_buffer_size];
    // A whole number well inside the range doubles hold exactly: its digits,
    // as "%.0f" writes them (negative zero excepted, which "%.0f" signs).
    if (value_ == std::trunc(value_) && std::fabs(value_) < 1e15 && !(value_ == 0 && std::signbit(value_))) {
        size_t length = format_decimal(static_cast<long long>(value_), buffer);
        String* text = new String();
        text->append_cstr_copy(buffer, length, L_CLEAN);
        return text;
    }
    bool fraction = std::fabs(value_ - std::trunc(value_)) > 1e-100;
    // A NaN is "nan" whatever its sign bit, which printf would show.
    double shown = std::isnan(value_) ? std::fabs(value_) : value_;
    size_t length = static_cast<size_t>(zv_snprintf(buffer, sizeof buffer, fraction ? "%g" : "%.0f", shown));
    String* text = new String();
    text->append_cstr_copy(buffer, length, L_CLEAN);
    return text;
}

const String& VDouble::to_json(const Json_options&) {
    if (!std::isfinite(value_))
        return null_text();
    return *to_string();
}


VStateless_class* VDouble::class_of() const { return double_class; }

const char VDouble::type_text[] = "double";
