// VEnv: the $env object, the environment variables of the process.
#ifndef ZORVEL_CLASSES_WEB_VENV_H
#define ZORVEL_CLASSES_WEB_VENV_H

#include "core/value.h"

struct Front_context;

class VEnv : public Value {
public:
    explicit VEnv(Front_context* front_context) : front_context_(front_context) {}

    const char* type_name() const override { return "env"; }
    // "CLASS", "CLASS_NAME", "ZORVEL_VERSION" (the interpreter's version),
    // else the variable's value as tainted text, nothing when it is unset.
    Value* read_element(const String& name) override;
    VStateless_class* class_of() const override { return nullptr; }

private:
    Front_context* front_context_;
};

#endif
