// What the bool, int and double classes share: the check of the default
// parameter of their conversion methods, the frame of the in-place
// arithmetic of int and double with its 32-bit truncation and remainder,
// and the int and double methods that differ only in the number they make
// (int, double, format, sql).
#ifndef ZORVEL_CLASSES_DATA_NUMBER_METHODS_H
#define ZORVEL_CLASSES_DATA_NUMBER_METHODS_H

#include <cstdint>

#include "engine/method.h"
#include "engine/request.h"

class Call_params;
class Methoded;

// How a number or a default parameter is converted.
enum Number_conversion { TO_INT, TO_DOUBLE, TO_BOOL };

// The default parameter of a conversion method (bool, int and double never
// need it): when given it must be an evaluated expression result or code,
// else "<message> (parameter #1)"; it is evaluated and converted, and the
// result dropped, so that its errors surface.
void check_conversion_default(Request& request, Call_params& params, const char* message,
                              Number_conversion conversion);

// The conversion methods int and double of bool, int and double: a new int
// of self's to_int, a new double of self's to_double, as value results.
void number_method_int(Request& request, Call_params& params);
void number_method_double(Request& request, Call_params& params);
// bool of int and double: the shared bool of self's to_bool; the default
// is taken with default_conversion.
void write_number_bool(Request& request, Call_params& params, Number_conversion default_conversion);

// sql of int and double: the statement's one cell read as an int (as_int)
// or a double, else the default option's value converted; without a cell
// and a default "produced no result, but no default option specified".
void write_sql_number(Request& request, Call_params& params, bool as_int);

// The natives in which the int and double classes differ.
struct Number_class_natives {
    Native_handler bool_method;
    Native_handler inc;
    Native_handler dec;
    Native_handler mul;
    Native_handler div;
    Native_handler mod;
    Native_handler sql;
};

// Registers the methods of a number class in their order: int, double,
// bool, inc, dec, mul, div, mod, format (dynamic; self's to_double with
// the format parameter) and sql (static).
void register_number_methods(Methoded& number_class, const Number_class_natives& natives);

enum In_place_operation { IN_PLACE_INC, IN_PLACE_DEC, IN_PLACE_MUL, IN_PLACE_DIV, IN_PLACE_MOD };

// A double truncated toward zero to 32 bits; out of range or NaN gives
// -2147483648 (the conversion of double values).
int32_t truncate_number(double number);
// dividend modulo divisor with the sign of the dividend, -2147483648 by -1
// giving 0; a divisor 0 raises "number.zerodivision" "Modulus by zero".
int32_t int_remainder(int32_t dividend, int32_t divisor);

// The operand of an in-place method: 1 without a parameter (inc and dec
// only; the others take exactly one), else parameter 1 (an evaluated expression result or code, else
// "<message> (parameter #1)") as a double.
double in_place_operand(Request& request, Call_params& params, const char* message);

// Raises the error of a number method whose self is no number of its class
// (an object of a script class derived from it).
[[noreturn]] void refuse_self_of_other_kind();

// The frame of inc, dec, mul, div and mod on a Number (VInt or VDouble):
// the operand is read and the new value computed before self changes, so a
// failure leaves self as it was. compute(value, operand, operation) gives
// the new value.
template <typename Number, typename Compute>
void change_number_in_place(Request& request, Call_params& params, const char* message,
                            In_place_operation operation, Compute compute) {
    Value& self = request.current_self();
    if (!Number::is(self))
        refuse_self_of_other_kind();
    Number& number = static_cast<Number&>(self);
    double operand = in_place_operand(request, params, message);
    number.set_value(compute(number.value(), operand, operation));
}

#endif
