// VMemory: the request's own class object for "memory", based on the
// memory class, so that $memory and ^memory:compact[] reach that class.
#ifndef ZORVEL_CLASSES_WEB_VMEMORY_H
#define ZORVEL_CLASSES_WEB_VMEMORY_H

#include "engine/stateless_class.h"

class VMemory : public VStateless_class {
public:
    VMemory();

    const char* type_name() const override { return "memory"; }
};

#endif
