// Value: the base of everything a script can hold or call an element of:
// strings, numbers, hashes, tables, files, objects, classes, frames and
// write contexts. Its 27 virtual operations are the questions the executor,
// the expression operators and the built-in classes ask of any value, each
// with a default answer; most defaults refuse with a message naming the
// value's type ("is 'hash', it does not have numerical (int) value").
#ifndef ZORVEL_CORE_VALUE_H
#define ZORVEL_CORE_VALUE_H

#include "core/linked_hash.h"
#include "core/memory.h"
#include "core/string.h"

class Charset_context;
class Json_options;
class Junction;
class Table;
class VFile;
class VJunction;
class VStateless_class;
class Value;

// A script hash: String keys to values, in insertion order.
typedef LinkedHash<Value*> HashStringValue;

// What an element store answers: not stored, stored, or a setter junction
// that the caller must call to finish the store.
struct Element_store {
    enum Kind { NOT_STORED, STORED, SETTER };
    Kind kind;
    VJunction* setter;

    static Element_store not_stored() { return {NOT_STORED, nullptr}; }
    static Element_store stored() { return {STORED, nullptr}; }
    static Element_store call_setter(VJunction* junction) { return {SETTER, junction}; }
};

class Value : public ZV_Allocated {
public:
    virtual ~Value() {}

    // The type text used in messages ("string", "int", "hash" ...).
    virtual const char* type_name() const = 0;
    // This value when type equals type_name exactly, else null.
    virtual Value* as_type(const char* type);
    virtual bool defined() const { return true; }
    virtual bool holds_string() const { return false; }
    virtual bool holds_void() const { return false; }
    virtual bool holds_bool() const { return false; }
    // Already the result of evaluating an expression (number, bool, date,
    // compiled pattern).
    virtual bool holds_expr_result() const { return false; }
    // The operand form in an expression.
    virtual Value& to_expr_operand(bool keep_string);
    virtual HashStringValue* to_hash() { return nullptr; }
    // The value's text, or null when it has none.
    virtual const String* to_string() const { return nullptr; }
    virtual const String& to_json(const Json_options& options);
    // An object's or class's fields.
    virtual HashStringValue* fields_hash() { return nullptr; }
    virtual double to_double() const;
    virtual int to_int() const;
    virtual bool to_bool() const;
    virtual VFile* to_vfile(Language language, const Charset_context* charsets);
    virtual Junction* to_junction() { return nullptr; }
    // The element of that name, or null when there is none.
    virtual Value* read_element(const String& name);
    // Stores value (null: removes) under name.
    virtual Element_store write_element(const String& name, Value* value, bool replace_only);
    virtual void resume_default_getter() {}
    virtual void resume_default_setter() {}
    virtual void suspend_default_getter() {}
    virtual void suspend_default_setter() {}
    virtual bool default_getter_active() const { return true; }
    // The value's class, or null for values without one.
    virtual VStateless_class* class_of() const = 0;
    virtual VStateless_class* base_class() const { return nullptr; }
    virtual Table* to_table() { return nullptr; }

    // Raises "zorvel.runtime" with source and format applied to type_name.
    [[noreturn]] void throw_with_type(const char* format, const String* source = nullptr) const;
    // The value's text, or "is '%s', it has no string representation".
    const String& string_or_throw() const;
};

// Values whose element access goes to their class, with themselves as self.
class VStateless_object : public Value {
public:
    Value* read_element(const String& name) override;
    Element_store write_element(const String& name, Value* value, bool replace_only) override;
};

// The constant clean texts "true", "false" and "null", made once.
const String& true_text();
const String& false_text();
const String& null_text();

#endif
