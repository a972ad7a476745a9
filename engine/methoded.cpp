// Built-in class objects: naming.
#include "engine/methoded.h"

#include "core/string.h"

Methoded::Methoded(const char* name, VStateless_class* base)
    : VStateless_class(new String(name ? name : "", L_CLEAN), base) {}
