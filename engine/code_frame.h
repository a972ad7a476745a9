// VCodeFrame: the write context a stored code block runs in. Its parent is
// the write context the block was written in; element access goes there, so
// $.name inside the block reaches that context.
#ifndef ZORVEL_ENGINE_CODE_FRAME_H
#define ZORVEL_ENGINE_CODE_FRAME_H

#include "engine/wcontext.h"

class VCodeFrame : public WContext {
public:
    explicit VCodeFrame(WContext& parent) : WContext(&parent) {}

    const char* type_name() const override { return "code_frame"; }
    Value* read_element(const String& name) override;
    Element_store write_element(const String& name, Value* value, bool replace_only) override;
};

#endif
