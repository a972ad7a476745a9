// The integer value.
#include "core/vint.h"

#include "core/value_classes.h"

const String* VInt::to_string() const { return &String::from_int(value_); }

VStateless_class* VInt::class_of() const { return int_class; }

// VInt::is compares addresses, so type_name must return this very array.
const char VInt::type_text[] = "int";
