// VStateless_class: a class object, the holder of the methods and element
// access of its instances. This first form carries what values need: the
// class name (own or inherited from the nearest named base), the base class,
// and element access for a self value, which finds nothing and refuses
// stores until the class model fills in methods, fields and accessors.
#ifndef ZORVEL_ENGINE_STATELESS_CLASS_H
#define ZORVEL_ENGINE_STATELESS_CLASS_H

#include "core/value.h"

class VStateless_class : public Value {
public:
    VStateless_class(const String* name, VStateless_class* base) : name_(name), base_(base) {}

    const char* type_name() const override;
    VStateless_class* class_of() const override { return const_cast<VStateless_class*>(this); }
    VStateless_class* base_class() const override { return base_; }

    // The class's own name, else that of its nearest named base; raises
    // "getting name of nameless class" when there is none.
    const String& name() const;

    // The element of self found through this class, or null.
    virtual Value* read_element_for(Value& self, const String& name);
    // Stores an element of self through this class; refuses by default.
    virtual Element_store write_element_for(Value& self, const String& name, Value* value, bool replace_only);

private:
    const String* name_;
    VStateless_class* base_;
};

#endif
