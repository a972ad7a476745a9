// VStatus: the $status object: the process id, the thread id, resource
// usage and the figures of the collected heap, computed at each read.
#ifndef ZORVEL_CLASSES_WEB_VSTATUS_H
#define ZORVEL_CLASSES_WEB_VSTATUS_H

#include "core/value.h"

class VStatus : public Value {
public:
    const char* type_name() const override { return "status"; }
    // "pid", "tid", "rusage", "memory"; nothing for any other name.
    Value* read_element(const String& name) override;
    VStateless_class* class_of() const override { return nullptr; }
};

#endif
