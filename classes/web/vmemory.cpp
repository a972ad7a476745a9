// The request's memory class object.
#include "classes/web/vmemory.h"

#include "classes/web/memory_class.h"

VMemory::VMemory() : VStateless_class(nullptr, &memory_class()) {}
