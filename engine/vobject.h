// VObject: an instance of a script class. It keeps its own fields in
// insertion order and two flags saying whether the class's default getter
// and default setter may run for it. Element access goes to the fields and
// the class in the order that lets properties win over fields on writes and
// fields win on reads; conversions to numbers, truth, hashes, files and
// tables go through the class's @GET method when it has one.
#ifndef ZORVEL_ENGINE_VOBJECT_H
#define ZORVEL_ENGINE_VOBJECT_H

#include <typeinfo>

#include "core/value.h"

class Method;
class VClass;

// Runs a class's @GET for an object: a method frame with the object as self
// and no caller, the parameter (the conversion's type key as a clean
// VString, null when @GET declares none) bound when given, run under the
// recursion guard; gives the call's outcome as a value, text as a new
// VString. The executor installs it.
typedef Value* (*Scalar_getter_runner)(Value& self, Method& getter, Value* parameter);
void set_scalar_getter_runner(Scalar_getter_runner runner);

class VObject : public Value {
public:
    // Flag bits.
    static constexpr unsigned char default_getter_on = 1;
    static constexpr unsigned char default_setter_on = 2;

    // The default setter stays off until the constructor has finished.
    explicit VObject(VClass& object_class);

    const char* type_name() const override;
    Value* as_type(const char* type) override;
    bool defined() const override;
    Value& to_expr_operand(bool keep_string) override;
    HashStringValue* to_hash() override;
    HashStringValue* fields_hash() override { return &fields_; }
    double to_double() const override;
    int to_int() const override;
    bool to_bool() const override;
    VFile* to_vfile(Language language, const Charset_context* charsets) override;
    // The object's own field, else what the class finds for the object.
    Value* read_element(const String& name) override;
    // The class's properties and static fields first, then the default
    // setter, then the fields; a null value removes.
    Element_store write_element(const String& name, Value* value, bool replace_only) override;
    void resume_default_getter() override { flags_ |= default_getter_on; }
    void suspend_default_getter() override { flags_ &= ~default_getter_on; }
    bool default_getter_active() const override { return flags_ & default_getter_on; }
    // Switches the default setter on only when the class has one.
    void resume_default_setter() override;
    void suspend_default_setter() override { flags_ &= ~default_setter_on; }
    VStateless_class* class_of() const override;
    Table* to_table() override;

    // The outcome of @GET for the conversion named by type_key ("def",
    // "expression", "hash", "double", "int", "bool", "file", "table"); null
    // when the class has no @GET.
    Value* call_scalar_getter(const char* type_key);

    unsigned char flags() const { return flags_; }
    VClass& object_class() const { return class_; }
    // The object's own field of that name, null when it has none.
    Value* field(const String& name) const { return fields_.get(name.chars()); }
    // Whether value is a VObject itself, not a value that wraps one; never
    // true for anything else.
    static bool is(const Value& value) { return &typeid(value) == &typeid(VObject); }

private:
    VClass& class_;
    HashStringValue fields_;
    unsigned char flags_;

    Value* scalar_value(const char* type_key) const { return const_cast<VObject*>(this)->call_scalar_getter(type_key); }
};

#endif
