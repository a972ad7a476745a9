// Storage of the class-object pointers of the built-in value types.
#include "core/value_classes.h"

VStateless_class* string_class = nullptr;
VStateless_class* void_class = nullptr;
VStateless_class* int_class = nullptr;
VStateless_class* double_class = nullptr;
VStateless_class* bool_class = nullptr;
VStateless_class* hash_class = nullptr;
VStateless_class* file_class = nullptr;
VStateless_class* date_class = nullptr;
