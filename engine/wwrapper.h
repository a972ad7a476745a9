// WWrapper: the short-lived write context over the current one that collects
// a bracketed value or the output of code run without a code frame. Element
// writes ($.name[...]) build a hash as its kept value; element reads go to
// the kept value.
// WObjectPoolWrapper: the wrapper of a collected object. A string value
// written alone stays that very value; anything written with or after it
// turns the whole into text.
#ifndef ZORVEL_ENGINE_WWRAPPER_H
#define ZORVEL_ENGINE_WWRAPPER_H

#include "engine/wcontext.h"

class WWrapper : public WContext {
public:
    explicit WWrapper(WContext* parent) : WContext(parent) {}

    const char* type_name() const override { return "wwrapper"; }
    // The kept value's element; without a kept value raises "accessing
    // wrapper without value" (no type).
    Value* read_element(const String& name) override;
    // Forwarded to the kept value; an empty hash is kept first when none is.
    Element_store write_element(const String& name, Value* value, bool replace_only) override;
};

class WObjectPoolWrapper : public WWrapper {
public:
    explicit WObjectPoolWrapper(WContext* parent) : WWrapper(parent) {}

    // A string value written first in keep_appended is kept as the value.
    void write_any(Value& value, Language language) override;
    void append_string(const String& string, Language language) override;
    void keep_value(Value& value) override;
    // Drops a string kept alone, then stores as a wrapper does.
    Element_store write_element(const String& name, Value* value, bool replace_only) override;

private:
    enum State { NOTHING_WRITTEN, ONE_STRING_KEPT, MIXED };
    State state_ = NOTHING_WRITTEN;

    // Before any write but the first lone string: a kept string becomes
    // text in keep_appended, and the wrapper writes as a plain context.
    void turn_mixed();
};

#endif
