// VMath: the request's "math" object, a class-like value over the math
// class that also carries the constants PI and E.
#ifndef ZORVEL_CLASSES_DATA_VMATH_H
#define ZORVEL_CLASSES_DATA_VMATH_H

#include "engine/stateless_class.h"

class VMath : public VStateless_class {
public:
    VMath();

    const char* type_name() const override { return "math"; }
    // The class's methods and special names, then the constants; null for
    // an unknown name.
    Value* read_element(const String& name) override;

private:
    HashStringValue constants_;
};

#endif
