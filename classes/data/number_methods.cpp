// The logic the bool, int and double classes share.
#include "classes/data/number_methods.h"

#include <cstdint>

#include "classes/data/sql_query_value.h"
#include "classes/data/string_class.h"
#include "core/exception.h"
#include "core/number_text.h"
#include "core/vbool.h"
#include "core/vdouble.h"
#include "core/vint.h"
#include "engine/call_params.h"
#include "engine/methoded.h"

namespace {

// Backs the methods of the number classes by checking defaults, converting self and writing a new
// result. A conversion method validates its default first and then converts self, while the sql
// path chooses between a query cell and a default. In-place arithmetic takes its operand and
// remainder rules from here, and registration joins the shared handlers with those each class
// supplies.
void convert(const Value& value, Number_conversion conversion) {
    switch (conversion) {
    case TO_INT:
        (void)value.to_int();
        return;
    case TO_DOUBLE:
        (void)value.to_double();
        return;
    case TO_BOOL:
        (void)value.to_bool();
        return;
    }
}


}  // namespace

// Runs the conversion only for its errors, so a bad default is reported even when self converts
// without trouble.
void check_conversion_default(Request& request, Call_params& params, const char* message,
                              Number_conversion conversion) {
    if (params.count() == 0)
        return;
    convert(params.as_expression(request, 0, message), conversion);
}

void number_method_int(Request& request, Call_params& params) {
    check_conversion_default(request, params, "default must be int", TO_INT);
    request.write_result(*new VInt(request.current_self().to_int()));
}

void number_method_double(Request& request, Call_params& params) {
    check_conversion_default(request, params, "default must be double", TO_DOUBLE);
    request.write_result(*new VDouble(request.current_self().to_double()));
}

// The message speaks of bool whatever default_conversion is; that argument only decides which
// conversion the default must survive.
void write_number_bool(Request& request, Call_params& params, Number_conversion default_conversion) {
    check_conversion_default(request, params, "default must be bool", default_conversion);
    request.write_result(VBool::get(request.current_self().to_bool()));
}

void write_sql_number(Request& request, Call_params& params, bool as_int) {
    Sql_value_result result = sql_query_value(request, params);
    Value* number;
    // A found cell wins, and the default is then not even evaluated.
    if (result.cell) {
        const char* text = result.cell->flatten();
        // The cast gives both arms of the conditional one type, as VInt* and VDouble* have no
        // common one.
        number = as_int ? static_cast<Value*>(new VInt(text_to_int(text, result.cell)))
                        : new VDouble(text_to_double(text, result.cell));
    } else {
        if (!result.default_value)
            throw Exception("zorvel.runtime", nullptr, "produced no result, but no default option specified");
        // The default is evaluated here, after the query, and its value goes through the same
        // choice of int or double.
        Value& fallback = request.evaluate_to_value(*result.default_value);
        number = as_int ? static_cast<Value*>(new VInt(fallback.to_int())) : new VDouble(fallback.to_double());
    }
    request.write_result(*number);
}

// The two numbers after each handler are the least and most parameters accepted: inc takes none or
// one, mul exactly one, sql one or two. Only sql is static, as it makes a number instead of
// working on self.
void register_number_methods(Methoded& number_class, const Number_class_natives& natives) {
    number_class.register_native("int", Method::CT_DYNAMIC, number_method_int, 0, 1);
    number_class.register_native("double", Method::CT_DYNAMIC, number_method_double, 0, 1);
    number_class.register_native("bool", Method::CT_DYNAMIC, natives.bool_method, 0, 1);
    number_class.register_native("inc", Method::CT_DYNAMIC, natives.inc, 0, 1);
    number_class.register_native("dec", Method::CT_DYNAMIC, natives.dec, 0, 1);
    number_class.register_native("mul", Method::CT_DYNAMIC, natives.mul, 1, 1);
    number_class.register_native("div", Method::CT_DYNAMIC, natives.div, 1, 1);
    number_class.register_native("mod", Method::CT_DYNAMIC, natives.mod, 1, 1);
    number_class.register_native("format", Method::CT_DYNAMIC, format_method, 1, 1);
    number_class.register_native("sql", Method::CT_STATIC, natives.sql, 1, 2);
}

// The double value's own conversion, so that both stay one rule.
int32_t truncate_number(double number) { return VDouble(number).to_int(); }

// Both special divisors are handled before the % operator, which is undefined for them. Otherwise
// the sign follows the dividend: -7 by 3 gives -1, and 7 by -3 gives 1.
int32_t int_remainder(int32_t dividend, int32_t divisor) {
    if (divisor == 0)
        throw Exception("number.zerodivision", nullptr, "Modulus by zero");
    // -2147483648 % -1 overflows in the machine's division.
    if (divisor == -1)
        return 0;
    return dividend % divisor;
}

// Returning 1 before params is touched makes the missing parameter a step of one.
double in_place_operand(Request& request, Call_params& params, const char* message) {
    if (params.count() == 0)
        return 1;
    return params.to_double(request, 0, message);
}

// The placeholder is filled in, so the message reads "is not allowed to be called statically".
void refuse_self_of_other_kind() {
    throw Exception("zorvel.runtime", nullptr, "is not allowed to be called %s", "statically");
}
