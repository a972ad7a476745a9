// VHash: the script hash, an insertion-ordered table of values with an
// optional default value. While foreach iterates it the hash is locked:
// existing keys may get new values, nothing may be added or removed, and it
// cannot be handed out as a hash.
#ifndef ZORVEL_CORE_VHASH_H
#define ZORVEL_CORE_VHASH_H

#include "core/value.h"

class VHash : public VStateless_object {
public:
    VHash() : elements_(new HashStringValue()), locked_(false), default_value_(nullptr) {}
    // A hash over these elements, not locked, without default value.
    explicit VHash(HashStringValue& elements) : elements_(&elements), locked_(false), default_value_(nullptr) {}

    const char* type_name() const override { return "hash"; }
    bool defined() const override { return to_bool(); }
    Value& to_expr_operand(bool) override;
    // Raises "can not modify hash (flocked)" while locked.
    HashStringValue* to_hash() override { return &modifiable_hash(); }
    double to_double() const override { return elements_->count(); }
    int to_int() const override { return elements_->count(); }
    bool to_bool() const override { return elements_->count() != 0; }
    VFile* to_vfile(Language language, const Charset_context* charsets) override;
    // The key, else "fields" (the hash itself), else the class's methods,
    // else the default value.
    Value* read_element(const String& name) override;
    Element_store write_element(const String& name, Value* value, bool replace_only) override;
    VStateless_class* class_of() const override;

    // The elements for a change; raises "can not modify hash (flocked)" while locked.
    HashStringValue& modifiable_hash();
    // The elements for reading, locked or not.
    const HashStringValue& elements() const { return *elements_; }

    bool locked() const { return locked_; }
    void set_locked(bool locked) { locked_ = locked; }
    Value* default_value() const { return default_value_; }
    void set_default_value(Value* value) { default_value_ = value; }
    // Moves an element "_default" into the default value (none: no default).
    void take_default();

private:
    HashStringValue* elements_;
    bool locked_;
    Value* default_value_;
};

#endif
