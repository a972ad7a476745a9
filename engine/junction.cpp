// Junctions: their kinds, rebinding when write contexts end, and the
// junction value.
#include "engine/junction.h"

#include <cassert>

#include "core/vbool.h"
#include "core/vstring.h"
#include "engine/wcontext.h"

// Builds junctions and changes what they are bound to. Each factory starts from an all-null
// junction and fills in only what its kind needs, so a non-null code_ is what marks a code
// junction. rebind later edits the Junction inside a VJunction in place, and is_dead() reads the
// outcome.
Junction Junction::for_code(Value* self, VMethodFrame& method_frame, Value* read_context, WContext* write_context,
                            const Compiled_code& code) {
    Junction junction;
    junction.self_ = self;
    junction.method_frame_ = &method_frame;
    junction.read_context_ = read_context;
    junction.write_context_ = write_context;
    junction.code_ = &code;
    return junction;
}

Junction Junction::for_method(Value& self, const Method& method) {
    Junction junction;
    junction.self_ = &self;
    junction.method_ = &method;
    return junction;
}

Junction Junction::for_accessor(Value& self, const Method& method, const String* element_name, bool getter) {
    // Leaves code_ null, so is_dead() is false for accessors whatever their method frame.
    Junction junction = for_method(self, method);
    junction.element_name_ = element_name;
    junction.getter_ = getter;
    return junction;
}

void Junction::assert_alive() const { assert(!is_dead() && "a dead junction is run"); }

void Junction::rebind(VJunction& junction, WContext* context) {
    Junction& binding = *junction.to_junction();
    if (context) {
        binding.write_context_ = context;
        context->register_junction(junction);
        return;
    }
    // code_ stays set: with the frame now null, is_dead() turns true. self_ is kept too.
    binding.method_frame_ = nullptr;
    binding.read_context_ = nullptr;
    binding.write_context_ = nullptr;
}

// The flag is ignored; the result agrees with to_bool().
Value& VJunction::to_expr_operand(bool) { return VBool::get(false); }

Value* VJunction::read_element(const String& name) {
    // Both names must be matched before the base lookup, which raises for a junction.
    if (name_is(name, "CLASS"))
        return this;
    if (name_is(name, "CLASS_NAME"))
        return new VString(*new String("junction", L_CLEAN));
    return Value::read_element(name);
}
