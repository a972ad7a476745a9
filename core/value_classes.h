// The class objects of the built-in value types. The registry of built-in
// classes sets them when it makes the class objects; until a class exists its
// pointer is null and values of that type find no methods.
#ifndef ZORVEL_CORE_VALUE_CLASSES_H
#define ZORVEL_CORE_VALUE_CLASSES_H

class VStateless_class;

extern VStateless_class* string_class;
extern VStateless_class* void_class;
extern VStateless_class* int_class;
extern VStateless_class* double_class;
extern VStateless_class* bool_class;
extern VStateless_class* hash_class;
extern VStateless_class* file_class;
extern VStateless_class* date_class;

#endif
