// VClass: a class written in script. Besides methods it has properties:
// getters (@GET_name), setters (@SET_name) and static fields, kept as
// accessor pairs that a class may share with its descendants. Its instances
// are VObjects. VClassMAIN is the class MAIN, which also holds the control
// operators.
#ifndef ZORVEL_ENGINE_VCLASS_H
#define ZORVEL_ENGINE_VCLASS_H

#include "engine/stateless_class.h"

class VClass : public VStateless_class {
public:
    explicit VClass(const String* name = nullptr) : VStateless_class(name) {}
    // Frees the property table's storage; the pairs stay.
    ~VClass() override;

    // Its name, else the nearest named base's.
    const char* type_name() const override { return name_cstr(); }
    // The class when type is its own name, else its base's answer.
    Value* as_type(const char* type) override;
    // A new hash of every static field, in the property table's order.
    HashStringValue* fields_hash() override;
    bool to_bool() const override { return true; }

    // A property's getter or static value, else a method, else the
    // default getter.
    Value* read_element_for(Value& self, const String& name) override;
    // A property's setter or static value; a new static field unless
    // replace_only is set.
    Element_store write_element_for(Value& self, const String& name, Value* value, bool replace_only) override;
    // Files @GET, @GET_name, @GET_DEFAULT, @SET_name and @SET_DEFAULT as
    // accessors, then stores the method.
    void put_method(const String& name, Method* method) override;
    Property_table* property_table() override { return &properties_; }
    // The stateless inheritance, then the base's properties, shared; the
    // base must be a script class.
    void attach_base(VStateless_class* base) override;
    // A new VObject.
    Value* new_instance(Pool& pool) override;
    // Moves on whenever a property or static field is filed in any class's
    // table, so that a cache of what a table lacks knows when to look again.
    static unsigned properties_epoch() { return properties_epoch_; }

private:
    static unsigned properties_epoch_;
    Property_table properties_;

    // The pair that an accessor of the property is filed in.
    Accessor_pair& property_for(const String& name);
    void add_static_field(const String& name, Value* value);
};

class VClassMAIN : public VClass {
public:
    VClassMAIN();
};

#endif
