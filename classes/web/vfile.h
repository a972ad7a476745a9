// VFile: the value that carries a file's contents through the interpreter:
// bytes (not copied, possibly holding NUL), their length, whether they count
// as tainted, and an ordered hash of named fields ("name", "size",
// "content-type", "mode", the derived "text" and whatever producers add).
#ifndef ZORVEL_CLASSES_WEB_VFILE_H
#define ZORVEL_CLASSES_WEB_VFILE_H

#include <cstddef>

#include "core/value.h"

class Charset;
class Charset_context;
class String;

class VFile : public VStateless_object {
public:
    VFile() : data_(nullptr), length_(0), tainted_(false), fields_(new HashStringValue()) {}

    // Stores the contents (not copied) and replaces every field by "name"
    // (the name after its last backslash and slash; "noname.dat" without
    // one), "size" and, when given, "content-type".
    void set(bool tainted, const char* data, size_t length, const char* name, Value* content_type);
    // Stores "mode": "text" or "binary".
    void set_mode(bool text);

    // Writes the bytes as the whole content of the file at file_spec (never
    // appending); in text mode with a charset, transcoded from the source
    // charset into it. Raises "saving stat-ed file" for a value without
    // data, and the writer's errors.
    void save(const Charset_context& charsets, const String& file_spec, bool as_text, const Charset* charset);

    const char* data() const { return data_; }
    size_t length() const { return length_; }
    bool tainted() const { return tainted_; }
    // The bytes; raises "getting value of stat-ed file" for a value without data.
    const char* value_ptr() const;
    HashStringValue& fields() { return *fields_; }
    void set_fields(HashStringValue* fields) { fields_ = fields; }

    const char* type_name() const override { return "file"; }
    Value& to_expr_operand(bool) override;
    const String& to_json(const Json_options& options) override;
    bool to_bool() const override { return true; }
    VFile* to_vfile(Language, const Charset_context*) override { return this; }
    // Methods of the file class, then the fields, then the derived "text".
    Value* read_element(const String& name) override;
    VStateless_class* class_of() const override;

private:
    const char* data_;
    size_t length_;
    bool tainted_;
    HashStringValue* fields_;

    // The contents up to the first NUL with CR LF and CR made LF, tainted or as-is.
    String& derived_text() const;
};

#endif
