// The write context: text with languages, the one kept value, and the
// junctions registered while it lives.
#include "engine/wcontext.h"

#include "core/exception.h"
#include "core/vstring.h"
#include "engine/junction.h"
#include "engine/stateless_class.h"

namespace {

const String& empty_text() {
    static const String* text = new String();
    return *text;
}

// Hands the list's item storage and the list itself back to the collector:
// collection is off for the whole request.
void free_junction_list(Array<VJunction*>* list) {
    list->release_items();
    delete list;
}

// The name of value's class, the source of the overwrite error; null for a
// value without class.
const String* class_name_of(const Value& value) {
    VStateless_class* value_class = value.class_of();
    return value_class ? &value_class->name() : nullptr;
}

}  // namespace

Value& Outcome::text_as_value() const { return *new VString(*text); }

WContext::~WContext() {
    if (junctions_)
        release_junctions();
}

const String* WContext::to_string() const { return text_ ? text_ : &empty_text(); }

VStateless_class* WContext::class_of() const { return value_ ? value_->class_of() : nullptr; }

void WContext::append_string(const String& string, Language language) {
    if (!text_)
        text_ = new String();
    string.append_into(*text_, language);
}

void WContext::keep_value(Value& value) {
    if (value_)
        throw Exception("zorvel.runtime", class_name_of(*value_),
                        "%s may not be overwritten with %s, store it to variable instead", value_->type_name(),
                        value.type_name());
    value_ = &value;
}

void WContext::write_any(Value& value, Language language) {
    if (const String* string = value.to_string()) {
        append_string(*string, language);
        return;
    }
    keep_value(value);
}

Outcome WContext::outcome() const {
    if (value_)
        return {nullptr, value_};
    return {to_string(), nullptr};
}

void WContext::register_junction(VJunction& junction) {
    if (!junctions_)
        junctions_ = new Array<VJunction*>();
    junctions_->push(&junction);
}

void WContext::release_junctions() {
    Array<VJunction*>* list = junctions_;
    if (!list)
        return;
    // Detached first: rebinding appends to the parent's list, never to this one.
    junctions_ = nullptr;
    for (VJunction* junction : *list)
        Junction::rebind(*junction, parent_);
    free_junction_list(list);
}

void WContext::write_outcome(const Outcome& outcome) {
    if (outcome.value)
        write_any(*outcome.value, keep_appended);
    else
        append_string(*outcome.text, keep_appended);
}
