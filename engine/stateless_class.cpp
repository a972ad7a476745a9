// Class objects: names, the method table, inheritance by copying, native
// method registration and the element access of instances.
#include "engine/stateless_class.h"

#include "core/exception.h"
#include "core/vbool.h"
#include "core/vstring.h"
#include "engine/junction.h"

namespace {

// The method a class gets for "auto" is never inherited.
const char auto_method_name[] = "auto";

}  // namespace

uint64_t VStateless_class::method_tables_epoch_ = 0;

VStateless_class::VStateless_class(const String* name, VStateless_class* base)
    : name_(name),
      name_cstr_(nullptr),
      locked_(false),
      base_(nullptr),
      descendants_(new Array<VStateless_class*>()),
      scalar_getter_(nullptr),
      default_getter_(nullptr),
      default_setter_(nullptr) {
    // Not virtual here: the class under construction is only a stateless one.
    VStateless_class::attach_base(base);
}

VStateless_class::~VStateless_class() { delete descendants_; }

Value& VStateless_class::to_expr_operand(bool) { return VBool::get(to_bool()); }

// A class without a name of its own answers with that of its nearest named base; the exception
// comes only when the whole chain is nameless.
const String& VStateless_class::name() const {
    for (const VStateless_class* c = this; c; c = c->base_)
        if (c->name_)
            return *c->name_;
    throw Exception("zorvel.runtime", nullptr, "getting name of nameless class");
}

// The flattened text is kept from the first call on, so a name_ changed after that would not show
// here.
const char* VStateless_class::name_cstr() const {
    if (!name_cstr_)
        name_cstr_ = name().flatten();
    return name_cstr_;
}

// The walk starts at base_, so a class does not count as derived from itself.
bool VStateless_class::derives_from(const VStateless_class& other) const {
    for (const VStateless_class* c = base_; c; c = c->base_)
        if (c == &other)
            return true;
    return false;
}

// CLASS and CLASS_NAME are tested before the method table, so a method with either name can't be
// reached through here. A method comes back as a junction bound to self, and null means that no
// such element was found.
Value* VStateless_class::read_element_for(Value& self, const String& name) {
    if (name_is(name, "CLASS"))
        return this;
    if (name_is(name, "CLASS_NAME"))
        return new VString(this->name());
    if (Method* method = get_method(name))
        return method->junction_for(self);
    return nullptr;
}

Element_store VStateless_class::write_element_for(Value& self, const String& name, Value*, bool) {
    self.throw_with_type("element can not be stored to %s", &name);
}

// Method names are interned, so that calls naming them by an interned
// literal find them by pointer.
void VStateless_class::put_method(const String& name, Method* method) {
    note_method_tables_change();
    methods_.put(interned_name(name.chars()), method);
}

Value* VStateless_class::new_instance(Pool&) { return nullptr; }

// Tables are copied at inheritance, so a later addition has to be pushed down. A descendant takes
// it only if its entry equals the one this class had, both being absent included. If this class
// and B hold m1 while C overrides it with m2, inserting m3 changes B and leaves C.
void VStateless_class::insert_method(const String& name, Method* method) {
    if (locked_)
        throw Exception("zorvel.runtime", &name,
                        "can not add method to system class (maybe you have forgotten .CLASS in "
                        "^process[$caller.CLASS]{...}?)");
    if (!descendants_->is_empty()) {
        // Read before the put_method below replaces this class's entry, since it is what tells
        // inherited entries from overrides.
        Method* old = get_method(name);
        for (VStateless_class* descendant : *descendants_)
            if (descendant->get_method(name) == old)
                descendant->put_method(name, method);
    }
    put_method(name, method);
}

void VStateless_class::register_native(const char* name, Method::Call_type call_type, Native_handler handler,
                                       int min_params, int max_params,
                                       Method::Call_optimization call_optimization) {
    Method* method = Method::new_native(call_type, handler, min_params, max_params, call_optimization);
    insert_method(*new String(name ? name : "", L_CLEAN), method);
}

void VStateless_class::attach_base(VStateless_class* base) {
    if (!base)
        return;
    note_method_tables_change();
    base_ = base;
    // Each ancestor lists this class directly, which lets insert_method reach deeper levels
    // without recursion.
    for (VStateless_class* above = base; above; above = above->base_)
        above->add_descendant(this);

    String auto_name(auto_method_name, L_CLEAN);
    // Must be asked before the copy, which would bring in the base's "auto" and make it look like
    // the class's own.
    bool had_auto = get_method(auto_name) != nullptr;
    copy_missing_methods(*base);
    if (!had_auto)
        methods_.remove(auto_name.chars());

    if (!scalar_getter_)
        scalar_getter_ = base->scalar_getter_;
    if (!default_getter_)
        default_getter_ = base->default_getter_;
    if (!default_setter_)
        default_setter_ = base->default_setter_;
}

// One level is enough, as the base's table already holds what it copied from its own bases.
// Existing entries win, which is how overrides survive.
void VStateless_class::copy_missing_methods(const VStateless_class& base) {
    base.methods_.for_each([this](CORD key, Method* method) {
        String::Chars name(key);
        if (!methods_.get(name))
            methods_.put(name, method);
    });
}
