// Script classes: properties, accessor filing, shared static fields and
// inheritance from script classes only.
#include "engine/vclass.h"

#include <cstring>

#include "core/exception.h"
#include "engine/junction.h"
#include "engine/main_operators.h"
#include "engine/vobject.h"

namespace {

// The part of name after prefix, or null when name does not begin with it.
const String* name_after(const String& name, const char* prefix) {
    // With the prefix "GET_", the name "GET_price" compares its first 4 bytes and leaves "price".
    // A name shorter than the prefix fails the comparison at its terminating NUL, so it gives null
    // too.
    size_t prefix_length = strlen(prefix);
    if (strncmp(name.flatten(), prefix, prefix_length) != 0)
        return nullptr;
    return &name.mid(prefix_length, name.byte_length());
}

}  // namespace

VClass::~VClass() {}

// Each call tests one class and passes the question to its base, so the nearest class of that name
// answers. A nameless class skips its own test, and the null check on type keeps strcmp from
// reading a null pointer.
Value* VClass::as_type(const char* type) {
    if (const String* own = own_name())
        if (type && strcmp(type, own->flatten()) == 0)
            return this;
    VStateless_class* base = base_class();
    return base ? base->as_type(type) : nullptr;
}

HashStringValue* VClass::fields_hash() {
    HashStringValue* fields = new HashStringValue();
    properties_.for_each([fields](CORD key, Accessor_pair* pair) {
        if (pair->value) {
            // The hash now refers to the same value, so the pair stops counting as its sole owner.
            // Pairs that hold no value, such as plain accessors, are left out.
            pair->value_owned = false;
            fields->put(String::Chars(key), pair->value);
        }
    });
    return fields;
}

// The property table decides first: a name found there never reaches the methods or the default
// getter, even when the pair holds a null value or only a setter. The junctions bind to self,
// which is the object when VObject calls this and the class itself otherwise.
Value* VClass::read_element_for(Value& self, const String& name) {
    if (Accessor_pair* pair = properties_.get(name.chars())) {
        if (pair->getter)
            return new_accessor_junction(self, *pair->getter, nullptr, true);
        if (!pair->setter) {
            pair->value_owned = false;
            return pair->value;
        }
        throw Exception("zorvel.runtime", &name, "this property has no getter method (@GET_%s[])", name.flatten());
    }
    if (Value* element = VStateless_class::read_element_for(self, name))
        return element;
    // The default getter serves every unknown name, so its junction carries the name, while a
    // property's getter gets null there. The flag is asked of self because each object can suspend
    // its own.
    if (default_getter() && self.default_getter_active())
        return new_accessor_junction(self, *default_getter(), &name, true);
    return nullptr;
}

Element_store VClass::write_element_for(Value& self, const String& name, Value* value, bool replace_only) {
    if (Accessor_pair* pair = properties_.get(name.chars())) {
        if (pair->setter)
            return Element_store::call_setter(new_accessor_junction(self, *pair->setter, nullptr, false));
        if (pair->getter)
            throw Exception("zorvel.runtime", &name, "this property has no setter method (@SET_%s[value])",
                            name.flatten());
        // The pair may be shared with the base and descendants, so this store changes the static
        // field for all classes that hold the same pair.
        pair->store(value);
        return Element_store::stored();
    }
    // VObject always passes true here, so writing an unknown name through an object leaves the
    // class unchanged and lets the object keep the value.
    if (replace_only)
        return Element_store::not_stored();
    add_static_field(name, value);
    return Element_store::stored();
}

// The new pair goes to every descendant that has no property of that name,
// so that they all share one static value with this class.
void VClass::add_static_field(const String& name, Value* value) {
    ++properties_epoch_;
    Accessor_pair* pair = new Accessor_pair();
    pair->store(value);
    properties_.put(name.chars(), pair);
    for (VStateless_class* descendant : descendants()) {
        // A descendant that already has a property of this name keeps its own pair, and one
        // without a property table is passed over.
        Property_table* table = descendant->property_table();
        if (table && !table->get(name.chars()))
            table->put(name.chars(), pair);
    }
}

// "GET_DEFAULT" sets the default getter, "GET_price" files a getter for "price", and a bare "GET"
// becomes the scalar getter. A null method skips the filing and goes straight to the table.
void VClass::put_method(const String& name, Method* method) {
    if (method) {
        if (const String* property = name_after(name, "GET_")) {
            if (name_is(*property, "DEFAULT"))
                set_default_getter(method);
            else
                property_for(*property).getter = method;
        } else if (const String* property = name_after(name, "SET_")) {
            if (name_is(*property, "DEFAULT"))
                set_default_setter(method);
            else
                property_for(*property).setter = method;
        } else if (name_is(name, "GET")) {
            set_scalar_getter(method);
        }
    }
    VStateless_class::put_method(name, method);
}

// A pair with accessors is copied, so that a base's pair never changes
// through a descendant; a static field of that name refuses.
Accessor_pair& VClass::property_for(const String& name) {
    // If a base has a getter for "price" and this class adds a setter, the copy holds both while
    // the base's pair still has only the getter.
    Accessor_pair* pair = properties_.get(name.chars());
    if (pair && !pair->has_accessor())
        throw Exception("zorvel.compile", &name,
                        "property can not be created, already exists field (%s) with that name",
                        pair->value ? pair->value->type_name() : "unknown");
    ++properties_epoch_;
    Accessor_pair* own = pair ? new Accessor_pair(*pair) : new Accessor_pair();
    // Copying a pair also copies its value pointer, so the copy must not claim ownership of that
    // value.
    own->value_owned = false;
    properties_.put(name.chars(), own);
    return *own;
}

void VClass::attach_base(VStateless_class* base) {
    if (!base)
        return;
    VStateless_class::attach_base(base);
    Property_table* base_properties = base->property_table();
    if (!base_properties)
        throw Exception("zorvel.compile", nullptr, "Class %s base class (%s) is not user-defined", name_cstr(),
                        base->name_cstr());
    ++properties_epoch_;
    // The pairs go in as pointers, not copies, which is what makes a static field common to both
    // classes. Names already in this table are skipped, so the class's own properties win over
    // inherited ones.
    base_properties->for_each([this](CORD key, Accessor_pair* pair) {
        String::Chars name(key);
        if (!properties_.get(name))
            properties_.put(name, pair);
    });
}

Value* VClass::new_instance(Pool&) { return new VObject(*this); }

unsigned VClass::properties_epoch_ = 0;

// The operators are registered in the constructor body, once the VClass part and its tables exist.
VClassMAIN::VClassMAIN() : VClass(new String("MAIN", L_CLEAN)) { register_main_operators(*this); }
