// VClass_table_entry: how a per-request object that is no class object
// (env, status, request, cookie, console, response) stands in the request's
// class table, which holds class objects. The entry has the object's name
// and hands every value operation to the object, so a script that reaches
// the name works with the object itself: its type, its elements, its class
// (none for most of them) and its conversions.
#ifndef ZORVEL_CLASSES_WEB_VCLASS_TABLE_ENTRY_H
#define ZORVEL_CLASSES_WEB_VCLASS_TABLE_ENTRY_H

#include "engine/stateless_class.h"

class VClass_table_entry : public VStateless_class {
public:
    VClass_table_entry(const char* name, Value& object);

    Value& object() const { return object_; }

    const char* type_name() const override { return object_.type_name(); }
    Value* as_type(const char* type) override { return object_.as_type(type); }
    bool defined() const override { return object_.defined(); }
    bool holds_string() const override { return object_.holds_string(); }
    bool holds_void() const override { return object_.holds_void(); }
    bool holds_bool() const override { return object_.holds_bool(); }
    bool holds_expr_result() const override { return object_.holds_expr_result(); }
    Value& to_expr_operand(bool keep_string) override { return object_.to_expr_operand(keep_string); }
    HashStringValue* to_hash() override { return object_.to_hash(); }
    const String* to_string() const override { return object_.to_string(); }
    const String& to_json(const Json_options& options) override { return object_.to_json(options); }
    HashStringValue* fields_hash() override { return object_.fields_hash(); }
    double to_double() const override { return object_.to_double(); }
    int to_int() const override { return object_.to_int(); }
    bool to_bool() const override { return object_.to_bool(); }
    VFile* to_vfile(Language language, const Charset_context* charsets) override {
        return object_.to_vfile(language, charsets);
    }
    Junction* to_junction() override { return object_.to_junction(); }
    Value* read_element(const String& name) override { return object_.read_element(name); }
    Element_store write_element(const String& name, Value* value, bool replace_only) override {
        return object_.write_element(name, value, replace_only);
    }
    VStateless_class* class_of() const override { return object_.class_of(); }
    VStateless_class* base_class() const override { return object_.base_class(); }
    Table* to_table() override { return object_.to_table(); }

private:
    Value& object_;
};

#endif
