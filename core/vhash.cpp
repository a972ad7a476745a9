// The script hash: element access, the lock of foreach, the default value.
#include "core/vhash.h"

#include "core/exception.h"
#include "core/value_classes.h"
#include "core/vint.h"
#include "classes/web/vfile.h"
#include "engine/stateless_class.h"

namespace {

const String::Chars& default_key() {
    static String::Chars* key = new String::Chars("_default", 0);
    return *key;
}

const String::Chars& fields_key() {
    static String::Chars* key = new String::Chars("fields", 0);
    return *key;
}

bool same_key(const String& name, const String::Chars& key) {
    // Differing hashes settle most comparisons cheaply; equal hashes still need the text
    // comparison, because two different names can share one.
    return name.chars().hash() == key.hash() && CORD_cmp(name.body(), key.body()) == 0;
}

}  // namespace

// A hash counts as its number of elements in an expression: three elements give the int 3.
Value& VHash::to_expr_operand(bool) { return *new VInt(elements_->count()); }

HashStringValue& VHash::modifiable_hash() {
    if (locked_)
        throw Exception("zorvel.runtime", nullptr, "can not modify hash (flocked)");
    return *elements_;
}

// Reads elements_ directly instead of through modifiable_hash, so it also works while the hash is
// locked.
VFile* VHash::to_vfile(Language, const Charset_context*) {
    VFile* file = new VFile();
    file->set_fields(new HashStringValue(*elements_));
    return file;
}

Value* VHash::read_element(const String& name) {
    // Elements come first, so a key named "fields" or named like a method hides the built-in
    // meaning.
    if (Value* value = elements_->get(name.chars()))
        return value;
    if (same_key(name, fields_key()))
        return this;
    if (Value* method = VStateless_object::read_element(name))
        return method;
    return default_value_;
}

Element_store VHash::write_element(const String& name, Value* value, bool) {
    // Handled before the lock test because it leaves the element table alone: the default can
    // change during foreach, and a null value clears it.
    if (same_key(name, default_key())) {
        default_value_ = value;
        return Element_store::stored();
    }
    if (locked_) {
        // While locked, a null value would remove a key and an unknown name would insert one; both
        // would alter the table being iterated, so only replacement passes.
        if (!value || !elements_->get(name.chars()))
            throw Exception("zorvel.runtime", &name, "can not insert new hash key (hash flocked)");
        elements_->put(name.chars(), value);
        return Element_store::stored();
    }
    elements_->put(name.chars(), value);
    return Element_store::stored();
}

VStateless_class* VHash::class_of() const { return hash_class; }

void VHash::take_default() {
    // Also drops an earlier default when the key is absent. The value is fetched first, as the
    // removal takes it out of the table.
    default_value_ = elements_->get(default_key());
    if (default_value_)
        elements_->remove(default_key());
}
