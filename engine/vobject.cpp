// Script objects: fields, the order of element access and the conversions
// through @GET.
#include "engine/vobject.h"

#include "core/exception.h"
#include "core/vstring.h"
#include "engine/junction.h"
#include "engine/method.h"
#include "engine/vclass.h"

namespace {

// Stays null until set_scalar_getter_runner is called; call_scalar_getter checks it before use.
Scalar_getter_runner scalar_getter_runner = nullptr;

}  // namespace

void set_scalar_getter_runner(Scalar_getter_runner runner) { scalar_getter_runner = runner; }

// Only the default getter bit is set, so flags_ starts at 1 and becomes 3 once
// resume_default_setter finds a setter in the class.
VObject::VObject(VClass& object_class) : class_(object_class), flags_(default_getter_on) {}

const char* VObject::type_name() const { return class_.name_cstr(); }

// A match returns the class object, not this object.
Value* VObject::as_type(const char* type) { return class_.as_type(type); }

VStateless_class* VObject::class_of() const { return &class_; }

// An own field hides a property, method or static field of the same name. Passing *this makes the
// class bind what it finds to the object.
Value* VObject::read_element(const String& name) {
    if (Value* field = fields_.get(name.chars()))
        return field;
    return class_.read_element_for(*this, name);
}

Element_store VObject::write_element(const String& name, Value* value, bool) {
    // The last argument is replace_only: true stops the class from creating a static field for a
    // name it doesn't know.
    Element_store by_class = class_.write_element_for(*this, name, value, true);
    if (by_class.kind != Element_store::NOT_STORED)
        return by_class;
    if ((flags_ & default_setter_on) && class_.default_setter()) {
        // A field that already exists is overwritten directly, without running the default setter;
        // the setter is called for new names and for null values, after the field is removed.
        if (value && fields_.get(name.chars())) {
            fields_.put(name.chars(), value);
            return Element_store::not_stored();
        }
        if (!value)
            fields_.remove(name.chars());
        return Element_store::call_setter(new_accessor_junction(*this, *class_.default_setter(), &name, false));
    }
    fields_.put(name.chars(), value);
    // Here not_stored() means that no class property or setter took the value; it is in the
    // object's own fields.
    return Element_store::not_stored();
}

void VObject::resume_default_setter() {
    if (class_.default_setter())
        flags_ |= default_setter_on;
}

// Null tells the conversions below to use their fallback. A @GET without parameters runs with a
// null parameter, one with a single parameter receives the key, such as "int", and two or more
// raise before anything runs.
Value* VObject::call_scalar_getter(const char* type_key) {
    Method* getter = class_.scalar_getter();
    if (!getter)
        return nullptr;
    int declared = getter->param_count();
    if (declared > 1)
        throw Exception("zorvel.runtime", nullptr,
                        "scalar getter method can't have more then 1 parameter (has %d parameters)", declared);
    Value* parameter = declared == 1 ? new VString(*new String(type_key, L_CLEAN)) : nullptr;
    // Running code belongs to the executor; it is installed before any
    // script runs.
    if (!scalar_getter_runner)
        throw Exception("zorvel.runtime", nullptr, "scalar getter can not run before the executor is set up");
    return scalar_getter_runner(*this, *getter, parameter);
}

// Without @GET an object counts as defined, even when it has no fields.
bool VObject::defined() const {
    Value* value = scalar_value("def");
    return value ? value->defined() : true;
}

Value& VObject::to_expr_operand(bool keep_string) {
    Value* value = call_scalar_getter("expression");
    // The getter's result is always converted with keep_string false; the caller's choice reaches
    // only the fallback.
    return value ? value->to_expr_operand(false) : Value::to_expr_operand(keep_string);
}

HashStringValue* VObject::to_hash() {
    Value* value = call_scalar_getter("hash");
    // The fallback is the live field table, not a copy, so changes made through it change the
    // object. fields_hash gives the same table without running @GET.
    return value ? value->to_hash() : &fields_;
}

double VObject::to_double() const {
    Value* value = scalar_value("double");
    // The getter's result goes through its own conversion, so @GET need not return a number
    // itself. The getter runs again on each conversion, as nothing is cached.
    return value ? value->to_double() : Value::to_double();
}

int VObject::to_int() const {
    Value* value = scalar_value("int");
    return value ? value->to_int() : Value::to_int();
}

bool VObject::to_bool() const {
    Value* value = scalar_value("bool");
    return value ? value->to_bool() : Value::to_bool();
}

VFile* VObject::to_vfile(Language language, const Charset_context* charsets) {
    Value* value = call_scalar_getter("file");
    return value ? value->to_vfile(language, charsets) : Value::to_vfile(language, charsets);
}

Table* VObject::to_table() {
    Value* value = call_scalar_getter("table");
    // Without @GET the answer is null, so callers must be ready for an object that gives no table.
    return value ? value->to_table() : nullptr;
}
