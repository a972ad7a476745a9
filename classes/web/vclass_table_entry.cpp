// The class-table entry of a per-request object.
#include "classes/web/vclass_table_entry.h"

VClass_table_entry::VClass_table_entry(const char* name, Value& object)
    : VStateless_class(new String(name, L_CLEAN)), object_(object) {}
