// VStateless_class: the class object. It holds the method table, the base
// class and every class derived from it, the special accessor methods (@GET,
// @GET_DEFAULT, @SET_DEFAULT) and the options the compiler keeps for the
// class. Inheritance copies: attaching a base copies its methods into the
// class, and a method added later to a class reaches every descendant that
// still inherits the method it replaces.
#ifndef ZORVEL_ENGINE_STATELESS_CLASS_H
#define ZORVEL_ENGINE_STATELESS_CLASS_H

#include <cstdint>

#include "core/array.h"
#include "core/hash.h"
#include "core/value.h"
#include "engine/accessor.h"
#include "engine/method.h"

class Pool;

typedef HashString<Method*> Method_table;

class VStateless_class : public Value {
public:
    explicit VStateless_class(const String* name = nullptr, VStateless_class* base = nullptr);
    // Frees the descendant list and the method table's storage; methods stay.
    ~VStateless_class() override;

    const char* type_name() const override { return "stateless_class"; }
    Value& to_expr_operand(bool keep_string) override;
    Value* read_element(const String& name) override { return read_element_for(*this, name); }
    Element_store write_element(const String& name, Value* value, bool replace_only) override {
        return write_element_for(*this, name, value, replace_only);
    }
    VStateless_class* class_of() const override { return const_cast<VStateless_class*>(this); }
    VStateless_class* base_class() const override { return base_; }

    // "CLASS", "CLASS_NAME", else a method bound to self, else null.
    virtual Value* read_element_for(Value& self, const String& name);
    // Refuses with "element can not be stored to %s".
    virtual Element_store write_element_for(Value& self, const String& name, Value* value, bool replace_only);
    // Stores name -> method in the method table; a null method removes it.
    virtual void put_method(const String& name, Method* method);
    // The properties of a script class; null for other classes.
    virtual Property_table* property_table() { return nullptr; }
    // Makes this class derive from base (null: nothing happens).
    virtual void attach_base(VStateless_class* base);
    // A fresh instance for a constructor call; null when the class has none.
    virtual Value* new_instance(Pool& pool);

    // Adds or replaces a method, refused by a locked class, reaching every
    // descendant that inherits the method it replaces.
    void insert_method(const String& name, Method* method);
    // Makes a native method and adds it with insert_method.
    void register_native(const char* name, Method::Call_type call_type, Native_handler handler, int min_params,
                         int max_params, Method::Call_optimization call_optimization = Method::CO_INTO_CALLER);

    // The class's own name, else that of its nearest named base; raises
    // "getting name of nameless class" when there is none.
    const String& name() const;
    // The same as NUL-terminated text, kept after the first use.
    const char* name_cstr() const;
    // The class's own name, null for a nameless class.
    const String* own_name() const { return name_; }

    Method* get_method(const String& name) const { return methods_.get(name.chars()); }
    // A count that every change of any class's method table, and every
    // class registered with a request, moves on: a lookup remembered
    // together with it holds while the count is unchanged.
    static uint64_t method_tables_epoch() { return method_tables_epoch_; }
    static void note_method_tables_change() { ++method_tables_epoch_; }
    const Method_table& methods() const { return methods_; }
    const Array<VStateless_class*>& descendants() const { return *descendants_; }
    // Whether other is this class's base at any depth (not the class itself).
    bool derives_from(const VStateless_class& other) const;

    bool locked() const { return locked_; }
    void lock() { locked_ = true; }

    // Class options, kept for the compiler.
    bool locals_option = false;
    bool partial_option = false;
    Method::Call_type default_call_type = Method::CT_ANY;

    Method* scalar_getter() const { return scalar_getter_; }
    Method* default_getter() const { return default_getter_; }
    Method* default_setter() const { return default_setter_; }
    void set_scalar_getter(Method* method) { scalar_getter_ = method; }
    void set_default_getter(Method* method) { default_getter_ = method; }
    void set_default_setter(Method* method) { default_setter_ = method; }

protected:
    Method_table& method_table() { return methods_; }

private:
    static uint64_t method_tables_epoch_;
    const String* name_;
    mutable const char* name_cstr_;
    Method_table methods_;
    bool locked_;
    VStateless_class* base_;
    Array<VStateless_class*>* descendants_;
    Method* scalar_getter_;
    Method* default_getter_;
    Method* default_setter_;

    void add_descendant(VStateless_class* descendant) { descendants_->push(descendant); }
    void copy_missing_methods(const VStateless_class& base);
};

#endif
