// The double class. Its in-place arithmetic is floating point (division by
// zero gives an infinity or NaN, no error), except mod, which truncates both
// sides to 32-bit integers and stores their remainder as a double.
#include "classes/data/double_class.h"

#include "classes/data/number_methods.h"
#include "core/value_classes.h"
#include "core/vdouble.h"
#include "engine/builtin_classes.h"

namespace {

double double_result(double value, double operand, In_place_operation operation) {
    switch (operation) {
    case IN_PLACE_INC:
        return value + operand;
    case IN_PLACE_DEC:
        return value - operand;
    case IN_PLACE_MUL:
        return value * operand;
    case IN_PLACE_DIV:
        return value / operand;
    case IN_PLACE_MOD:
        return int_remainder(truncate_number(value), truncate_number(operand));
    }
    return value;
}

template <In_place_operation operation> void double_in_place(Request& request, Call_params& params) {
    change_number_in_place<VDouble>(request, params, "param must be double", operation, double_result);
}

// The default of bool is taken as a double here, as the double methods take
// theirs.
void double_bool(Request& request, Call_params& params) { write_number_bool(request, params, TO_DOUBLE); }

void double_sql(Request& request, Call_params& params) { write_sql_number(request, params, false); }

Methoded* make_double_class() { return &double_class_object(); }

Builtin_class_provider provider(BUILTIN_DOUBLE, make_double_class);

}  // namespace

MDouble::MDouble() : Methoded("double") {
    register_number_methods(*this, {double_bool, double_in_place<IN_PLACE_INC>, double_in_place<IN_PLACE_DEC>,
                                    double_in_place<IN_PLACE_MUL>, double_in_place<IN_PLACE_DIV>,
                                    double_in_place<IN_PLACE_MOD>, double_sql});
}

MDouble& double_class_object() {
    static MDouble* made = nullptr;
    if (!made) {
        made = new MDouble();
        double_class = made;
    }
    return *made;
}
