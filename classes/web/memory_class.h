// MMemory: the class of $memory with its method compact. Its name in the
// class table goes to the request's own memory class object (VMemory).
#ifndef ZORVEL_CLASSES_WEB_MEMORY_CLASS_H
#define ZORVEL_CLASSES_WEB_MEMORY_CLASS_H

#include "engine/methoded.h"

class MMemory : public Methoded {
public:
    MMemory();

    bool register_by_name() const override { return false; }
};

// The process's memory class, made on the first call.
MMemory& memory_class();

#endif
