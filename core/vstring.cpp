// The text value and the void value.
#include "core/vstring.h"

#include "core/exception.h"
#include "core/number_text.h"
#include "core/untaint.h"
#include "core/value_classes.h"
#include "core/vdouble.h"
#include "classes/web/vfile.h"
#include "engine/stateless_class.h"

Value& VString::to_expr_operand(bool keep_string) {
    if (keep_string)
        return *this;
    // to_double is virtual, so the text "12" becomes the double 12, while a VVoid reaching this
    // line gives 0 without parsing its text.
    return *new VDouble(to_double());
}

const String& VString::to_json(const Json_options&) {
    String& result = *new String();
    // The enclosing quotes go in as L_AS_IS, apart from the L_JSON handling of the text between
    // them, since they are part of the syntax.
    result.append_cstr("\"", L_AS_IS);
    string_->append_into(result, L_JSON, true);
    result.append_cstr("\"", L_AS_IS);
    return result;
}

double VString::to_double() const { return text_to_double(string_->flatten(), string_); }

int VString::to_int() const { return text_to_int(string_->flatten(), string_); }

VFile* VString::to_vfile(Language language, const Charset_context* charsets) {
    // The file gets the untainted form for the given language, so its length is taken from that
    // result and not from string_.
    String::Chars text = String::untaint(*string_, language, nullptr, charsets);
    const char* data = text.flatten();
    VFile* file = new VFile();
    file->set(false, data, text.length(), nullptr, nullptr);
    return file;
}

Value* VString::read_element(const String& name) {
    // A class element wins. For an unknown name an empty string gives null, while a non-empty one
    // raises; VVoid overrides this method and skips the raise.
    if (Value* found = VStateless_object::read_element(name))
        return found;
    if (string_->is_empty())
        return nullptr;
    throw Exception("zorvel.runtime", &name, "%s method not found", "string");
}

VStateless_class* VString::class_of() const { return string_class; }

const String& VVoid::to_json(const Json_options&) { return null_text(); }

VStateless_class* VVoid::class_of() const { return void_class; }

VVoid& shared_vvoid() {
    static VVoid* shared = new VVoid();
    return *shared;
}
