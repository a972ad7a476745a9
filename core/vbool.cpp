// The logical value and its two shared objects.
#include "core/vbool.h"

#include "core/value_classes.h"

VBool& VBool::get(bool value) {
    static VBool* shared_true = new VBool(true);
    static VBool* shared_false = new VBool(false);
    return value ? *shared_true : *shared_false;
}

VStateless_class* VBool::class_of() const { return bool_class; }
