// Wrappers: element access through the kept value, and the object pool
// wrapper's keeping of a lone string value.
#include "engine/wwrapper.h"

#include "core/exception.h"
#include "core/vhash.h"

// Sends element reads and writes to the value kept in value_, while state_ records whether a pool
// wrapper still holds one lone string. Apart from that first string and element writes, the pool
// wrapper's writes go through turn_mixed, which makes the kept string text before the base write
// runs. Nothing here leaves MIXED, so a later string is not kept alone.
Value* WWrapper::read_element(const String& name) {
    if (!value_)
        throw Exception(nullptr, nullptr, "accessing wrapper without value");
    return value_->read_element(name);
}

Element_store WWrapper::write_element(const String& name, Value* value, bool replace_only) {
    if (!value_)
        value_ = new VHash();
    return value_->write_element(name, value, replace_only);
}

void WObjectPoolWrapper::write_any(Value& value, Language language) {
    if (state_ == NOTHING_WRITTEN && language == keep_appended && value.holds_string()) {
        value_ = &value;
        state_ = ONE_STRING_KEPT;
        return;
    }
    turn_mixed();
    WWrapper::write_any(value, language);
}

void WObjectPoolWrapper::append_string(const String& string, Language language) {
    turn_mixed();
    WWrapper::append_string(string, language);
}

void WObjectPoolWrapper::keep_value(Value& value) {
    turn_mixed();
    WWrapper::keep_value(value);
}

Element_store WObjectPoolWrapper::write_element(const String& name, Value* value, bool replace_only) {
    // The kept string is discarded, not turned into text, so the base finds no value and starts a
    // hash.
    if (state_ == ONE_STRING_KEPT)
        value_ = nullptr;
    state_ = MIXED;
    return WWrapper::write_element(name, value, replace_only);
}

void WObjectPoolWrapper::turn_mixed() {
    if (state_ != ONE_STRING_KEPT) {
        state_ = MIXED;
        return;
    }
    // Mixed before the text is appended: the append comes back here.
    state_ = MIXED;
    Value* kept = value_;
    value_ = nullptr;
    WWrapper::append_string(*kept->to_string(), keep_appended);
}
