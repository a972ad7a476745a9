// The default answers of Value's operations and the helpers built on them.
#include "core/value.h"

#include <cstring>

#include "core/exception.h"
#include "core/json_options.h"
#include "engine/stateless_class.h"

// Compares the text of the names, not class ancestry: a VVoid derives from VString, yet asking it
// for "string" gives null because its type_name is "void".
Value* Value::as_type(const char* type) {
    return type && strcmp(type, type_name()) == 0 ? this : nullptr;
}

Value& Value::to_expr_operand(bool) { throw_with_type("is '%s', can not be used in expression"); }

// With skip_unknown set, a value without a JSON form is written as null, so one such element does
// not end the whole conversion.
const String& Value::to_json(const Json_options& options) {
    if (options.skip_unknown)
        return null_text();
    throw_with_type("Unsupported value's type (%s)");
}

double Value::to_double() const { throw_with_type("is '%s', it does not have numerical (double) value"); }

int Value::to_int() const { throw_with_type("is '%s', it does not have numerical (int) value"); }

bool Value::to_bool() const { throw_with_type("is '%s', it does not have logical value"); }

VFile* Value::to_vfile(Language, const Charset_context*) { throw_with_type("is '%s', it does not have file value"); }

Value* Value::read_element(const String&) { throw_with_type("is '%s', it has no elements"); }

Element_store Value::write_element(const String& name, Value*, bool) {
    throw_with_type("element can not be stored to %s", &name);
}

// format must hold exactly one %s, which takes type_name; source travels apart from the message.
// For the console, to_int gives "is 'console', it does not have numerical (int) value".
void Value::throw_with_type(const char* format, const String* source) const {
    throw Exception("zorvel.runtime", source, format, type_name());
}

// Only a null text raises; an empty String is a valid result and is returned.
const String& Value::string_or_throw() const {
    if (const String* text = to_string())
        return *text;
    throw_with_type("is '%s', it has no string representation");
}

Value* VStateless_object::read_element(const String& name) {
    // A null class answers like a missing element here, while write_element raises for it.
    VStateless_class* c = class_of();
    return c ? c->read_element_for(*this, name) : nullptr;
}

Element_store VStateless_object::write_element(const String& name, Value* value, bool replace_only) {
    if (VStateless_class* c = class_of())
        return c->write_element_for(*this, name, value, replace_only);
    throw_with_type("element can not be stored to %s", &name);
}

namespace {

// cache is a reference to the caller's own pointer, so the first call fills that variable and
// later calls return the same String.
const String& constant_text(const String*& cache, const char* text) {
    if (!cache)
        cache = new String(text, L_CLEAN);
    return *cache;
}

const String* true_string = nullptr;
const String* false_string = nullptr;
const String* null_string = nullptr;

}  // namespace

const String& true_text() { return constant_text(true_string, "true"); }
const String& false_text() { return constant_text(false_string, "false"); }
const String& null_text() { return constant_text(null_string, "null"); }
