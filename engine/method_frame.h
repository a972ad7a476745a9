// VMethodFrame: the frame of one method call. It binds the parameters,
// holds the locals and $result, knows the caller and self, and is the write
// context that collects the method's output. VConstructorFrame: the frame of
// a constructor or setter call, which drops all text written.
#ifndef ZORVEL_ENGINE_METHOD_FRAME_H
#define ZORVEL_ENGINE_METHOD_FRAME_H

#include "core/hash.h"
#include "engine/call_params.h"
#include "engine/wcontext.h"

class Method;

typedef HashString<Value*> Locals_table;

// The void that marks "$result not set": reads as void, distinct from the
// shared void.
Value& result_not_set();

// Replaces every int and double among values with a fresh copy, so that a
// method changing a number in place never changes a literal of compiled code.
void make_numbers_fresh(Value** values, int count);

class VMethodFrame : public WContext {
public:
    VMethodFrame(Method& method, VMethodFrame* caller, Value& self);
    ~VMethodFrame() override;

    const char* type_name() const override { return "method_frame"; }
    // The text of $result when set, else the text written.
    const String* to_string() const override;
    // "caller", "self", a local, else self's element.
    Value* read_element(const String& name) override;
    Element_store write_element(const String& name, Value* value, bool replace_only) override;
    VStateless_class* class_of() const override;
    VStateless_class* base_class() const override;
    // Text after $result was set is dropped.
    void append_string(const String& string, Language language) override;
    // The result of the call; settles the method's result usage.
    Outcome outcome() const override;

    // Binds values (a view, not copied, when the method names no parameters).
    void bind_params(Value** values, int count);
    // Every declared parameter is void.
    void bind_no_params();
    // $result unless not set; null without locals.
    Value* result_local() const;

    Method& method() const { return method_; }
    VMethodFrame* caller() const { return caller_; }
    Value& self() const { return self_; }
    Call_params& numbered_params() { return numbered_params_; }
    bool has_locals() const { return locals_ != nullptr; }

private:
    VMethodFrame* caller_;
    Locals_table* locals_;
    Call_params numbered_params_;
    Value& self_;
    bool all_locals_;
    Method& method_;

    void set_local(const String& name, Value* value);
};

class VConstructorFrame : public VMethodFrame {
public:
    VConstructorFrame(Method& method, VMethodFrame* caller, Value& self) : VMethodFrame(method, caller, self) {}

    void append_string(const String&, Language) override {}
};

#endif
