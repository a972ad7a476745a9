// The bool class: conversions of a logical value to 1 or 0 and to itself.
// A bool always has a value, so the default parameter is never used; it is
// still checked, and its errors surface.
#include "classes/data/bool_class.h"

#include "classes/data/number_methods.h"
#include "core/value_classes.h"
#include "engine/builtin_classes.h"

namespace {

void bool_bool(Request& request, Call_params& params) {
    check_conversion_default(request, params, "default must be bool", TO_BOOL);
    request.write_result(request.current_self());
}

Methoded* make_bool_class() { return &bool_class_object(); }

Builtin_class_provider provider(BUILTIN_BOOL, make_bool_class);

}  // namespace

MBool::MBool() : Methoded("bool") {
    register_native("int", Method::CT_DYNAMIC, number_method_int, 0, 1);
    register_native("double", Method::CT_DYNAMIC, number_method_double, 0, 1);
    register_native("bool", Method::CT_DYNAMIC, bool_bool, 0, 1);
}

MBool& bool_class_object() {
    static MBool* made = nullptr;
    if (!made) {
        made = new MBool();
        bool_class = made;
    }
    return *made;
}
