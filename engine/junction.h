// Junction and VJunction: a block of code or a method bound to what it must
// run with. A code junction carries the method frame, read context and write
// context the code was written in; it dies (its method frame cleared) when
// the method frame it reached ends, and running a dead junction is an error
// the caller reports. A method junction carries a self and a method; getter
// and setter junctions add the element name of default accessors and the
// getter flag. VJunction is the script value that holds one Junction.
#ifndef ZORVEL_ENGINE_JUNCTION_H
#define ZORVEL_ENGINE_JUNCTION_H

#include "core/cell_cache.h"
#include "core/value.h"

class Compiled_code;
class Method;
class VMethodFrame;
class WContext;

class Junction {
public:
    // A code junction; write_context is null for an expression passed as code.
    static Junction for_code(Value* self, VMethodFrame& method_frame, Value* read_context, WContext* write_context,
                             const Compiled_code& code);
    // A method bound to self, as class lookups make it.
    static Junction for_method(Value& self, const Method& method);
    // A property or default accessor: element_name is the name read or
    // written (default getters and setters only, else null).
    static Junction for_accessor(Value& self, const Method& method, const String* element_name, bool getter);

    Value* self() const { return self_; }
    const Method* method() const { return method_; }
    VMethodFrame* method_frame() const { return method_frame_; }
    Value* read_context() const { return read_context_; }
    WContext* write_context() const { return write_context_; }
    const Compiled_code* code() const { return code_; }
    const String* element_name() const { return element_name_; }
    bool is_getter() const { return getter_; }

    bool is_code() const { return code_ != nullptr; }
    // A code junction whose method frame has ended.
    bool is_dead() const { return code_ && !method_frame_; }
    // For the code that runs a code junction, after it has reported a dead
    // one: a debug build stops here when a dead junction is run anyway.
    void assert_alive() const;

    // With a context: the junction now writes into it and is registered
    // there. Without one: the junction dies; its method frame, read context
    // and write context are cleared.
    static void rebind(VJunction& junction, WContext* context);

private:
    Junction() = default;

    Value* self_ = nullptr;
    const Method* method_ = nullptr;
    VMethodFrame* method_frame_ = nullptr;
    Value* read_context_ = nullptr;
    WContext* write_context_ = nullptr;
    const Compiled_code* code_ = nullptr;
    const String* element_name_ = nullptr;
    bool getter_ = false;
};

class VJunction : public Value {
public:
    explicit VJunction(const Junction& junction) : junction_(junction) {}
    // A code junction, made in place (see Junction::for_code).
    VJunction(Value* self, VMethodFrame& method_frame, Value* read_context, WContext* write_context,
              const Compiled_code& code)
        : junction_(Junction::for_code(self, method_frame, read_context, write_context, code)) {}

    ZV_CELL_CACHED(VJunction)

    const Junction& junction() const { return junction_; }

    const char* type_name() const override { return "junction"; }
    bool defined() const override { return false; }
    bool to_bool() const override { return defined(); }
    // The shared false.
    Value& to_expr_operand(bool keep_string) override;
    Junction* to_junction() override { return &junction_; }
    // "CLASS": the junction itself; "CLASS_NAME": "junction"; any other name
    // raises "is 'junction', it has no elements".
    Value* read_element(const String& name) override;
    VStateless_class* class_of() const override { return nullptr; }

private:
    Junction junction_;
};

#endif
