// MReflection: the built-in class "reflection", through which scripts look
// at the class model while they run: the classes the request knows, the
// class and base of any value, the methods of a class with their kind,
// parameters and origin, the fields of a value; it also constructs an
// object from a class name and a constructor name held in variables, and
// copies the elements of one value into another. Every method is static;
// the class itself cannot be constructed.
#ifndef ZORVEL_ENGINE_REFLECTION_H
#define ZORVEL_ENGINE_REFLECTION_H

#include "engine/methoded.h"

class MReflection : public Methoded {
public:
    // Names the class "reflection" and registers its methods.
    MReflection();
};

#endif
