// VResponse: the $response object of one request. Its fields say what the
// page sends: header fields under lower-case names, in the order the script
// set them, plus the special "body" and "download". "charset" is no field:
// it reads and sets the client charset the body is transcoded into.
#ifndef ZORVEL_CLASSES_WEB_VRESPONSE_H
#define ZORVEL_CLASSES_WEB_VRESPONSE_H

#include "core/value.h"

class Charset_context;

class VResponse : public VStateless_object {
public:
    explicit VResponse(Charset_context& charsets) : charsets_(charsets), fields_(new HashStringValue()) {}

    // The fields in the order they were set: lower-case header names,
    // "body" and "download".
    HashStringValue& fields() { return *fields_; }

    const char* type_name() const override { return "response"; }
    // The fields themselves, not a copy.
    HashStringValue* to_hash() override { return fields_; }
    // "charset", "headers" (a copy of the fields), the class's elements,
    // else the field of the lower-cased name.
    Value* read_element(const String& name) override;
    // "charset" sets the client charset; void or no value removes the field
    // of the lower-cased name; any other value is stored under it.
    Element_store write_element(const String& name, Value* value, bool replace_only) override;
    VStateless_class* class_of() const override;

private:
    Charset_context& charsets_;
    HashStringValue* fields_;

    const String& field_name(const String& name) const;
};

#endif
