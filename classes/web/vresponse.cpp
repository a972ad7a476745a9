// The response object: its fields and the client charset.
#include "classes/web/vresponse.h"

#include "classes/web/charset_setting.h"
#include "classes/web/hash_copy.h"
#include "classes/web/response_class.h"
#include "core/charset.h"
#include "core/vhash.h"
#include "core/vstring.h"

// Stores response fields under lower-cased names, so "Content-Type" and "content-type" share one
// entry for reading, replacing and removing. "charset" is picked out before that in both
// directions and goes to the client charset of the shared context, a change the form notices on
// its next read.
const String& VResponse::field_name(const String& name) const {
    return name.change_case(*charsets_.source, String::CHANGE_CASE_LOWER);
}

Value* VResponse::read_element(const String& name) {
    if (name_is(name, "charset"))
        return new VString(*new String(charsets_.client->name(), L_TAINTED));
    if (name_is(name, "headers"))
        return &new_hash_copy(*fields_);
    // "charset", "headers" and the class's elements are matched before the name is lower-cased,
    // and they win over stored fields.
    if (Value* element = response_class().read_element_for(*this, name))
        return element;
    return fields_->get(field_name(name).chars());
}

Element_store VResponse::write_element(const String& name, Value* value, bool) {
    if (name_is(name, "charset")) {
        charsets_.client = &charset_named_by(value ? *value : shared_vvoid());
        return Element_store::stored();
    }
    const String& key = field_name(name);
    // Removing the entry, not storing void, means the field no longer appears in "headers".
    if (!value || value->holds_void())
        fields_->remove(key.chars());
    else
        fields_->put(key.chars(), value);
    return Element_store::stored();
}

VStateless_class* VResponse::class_of() const { return &response_class(); }
