// The request's math object with its constants.
#include "classes/data/vmath.h"

#include "classes/data/math_class.h"
#include "core/vdouble.h"

VMath::VMath() : VStateless_class(nullptr, &math_class_object()) {
    // The decimal values as written, not the nearest doubles of the
    // mathematical constants.
    constants_.put(String::Chars("PI", 0), new VDouble(3.14159265358979));
    constants_.put(String::Chars("E", 0), new VDouble(2.718281828459));
}

Value* VMath::read_element(const String& name) {
    if (Value* element = read_element_for(*this, name))
        return element;
    return constants_.get(name.chars());
}
