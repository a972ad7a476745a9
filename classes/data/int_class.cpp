// The int class. Its in-place arithmetic works in 32 bits: operands are
// truncated toward zero (out of range and NaN giving -2147483648), sums wrap
// around, products and quotients are computed in doubles and then
// truncated, so div by 0 gives -2147483648.
#include "classes/data/int_class.h"

#include <cstdint>

#include "classes/data/number_methods.h"
#include "core/value_classes.h"
#include "core/vint.h"
#include "engine/builtin_classes.h"

namespace {

// Wrapping addition: unsigned arithmetic is defined where the signed sum
// would overflow.
int32_t wrapping_add(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }

int32_t int_result(int32_t value, double operand, In_place_operation operation) {
    switch (operation) {
    case IN_PLACE_INC:
        return wrapping_add(value, truncate_number(operand));
    case IN_PLACE_DEC:
        return wrapping_add(value, truncate_number(-operand));
    case IN_PLACE_MUL:
        return truncate_number(value * operand);
    case IN_PLACE_DIV:
        return truncate_number(value / operand);
    case IN_PLACE_MOD:
        return int_remainder(value, truncate_number(operand));
    }
    return value;
}

template <In_place_operation operation> void int_in_place(Request& request, Call_params& params) {
    change_number_in_place<VInt>(request, params, "param must be numerical", operation, int_result);
}

void int_bool(Request& request, Call_params& params) { write_number_bool(request, params, TO_BOOL); }

void int_sql(Request& request, Call_params& params) { write_sql_number(request, params, true); }

Methoded* make_int_class() { return &int_class_object(); }

Builtin_class_provider provider(BUILTIN_INT, make_int_class);

}  // namespace

MInt::MInt() : Methoded("int") {
    register_number_methods(*this, {int_bool, int_in_place<IN_PLACE_INC>, int_in_place<IN_PLACE_DEC>,
                                    int_in_place<IN_PLACE_MUL>, int_in_place<IN_PLACE_DIV>,
                                    int_in_place<IN_PLACE_MOD>, int_sql});
}

MInt& int_class_object() {
    static MInt* made = nullptr;
    if (!made) {
        made = new MInt();
        int_class = made;
    }
    return *made;
}
