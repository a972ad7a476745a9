// Class objects: names and the default element access of instances.
#include "engine/stateless_class.h"

#include "core/exception.h"

const char* VStateless_class::type_name() const { return name().flatten(); }

const String& VStateless_class::name() const {
    for (const VStateless_class* c = this; c; c = c->base_)
        if (c->name_)
            return *c->name_;
    throw Exception("zorvel.runtime", nullptr, "getting name of nameless class");
}

Value* VStateless_class::read_element_for(Value&, const String&) { return nullptr; }

Element_store VStateless_class::write_element_for(Value& self, const String& name, Value*, bool) {
    self.throw_with_type("element can not be stored to %s", &name);
}
