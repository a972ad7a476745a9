// VString: a text value holding one String (an empty text is an empty
// String, never null); VVoid: the void value, a VString with empty text.
#ifndef ZORVEL_CORE_VSTRING_H
#define ZORVEL_CORE_VSTRING_H

#include "core/value.h"

class VString : public VStateless_object {
public:
    VString() : string_(new String()) {}
    explicit VString(const String& string) : string_(&string) {}

    const String& string() const { return *string_; }

    const char* type_name() const override { return "string"; }
    bool defined() const override { return !string_->is_empty(); }
    bool holds_string() const override { return true; }
    Value& to_expr_operand(bool keep_string) override;
    const String* to_string() const override { return string_; }
    const String& to_json(const Json_options& options) override;
    double to_double() const override;
    int to_int() const override;
    bool to_bool() const override { return to_double() != 0; }
    VFile* to_vfile(Language language, const Charset_context* charsets) override;
    Value* read_element(const String& name) override;
    VStateless_class* class_of() const override;

private:
    const String* string_;
};

class VVoid : public VString {
public:
    const char* type_name() const override { return "void"; }
    bool holds_void() const override { return true; }
    const String& to_json(const Json_options& options) override;
    double to_double() const override { return 0; }
    int to_int() const override { return 0; }
    bool to_bool() const override { return false; }
    Value* read_element(const String& name) override { return VStateless_object::read_element(name); }
    VStateless_class* class_of() const override;
};

// The one process-wide void, for missing parameters and empty results. Test
// for void with holds_void, never by comparing with this object.
VVoid& shared_vvoid();

#endif
