// WContext: the write context, where script code writes. Text goes in with
// its languages; a value without text (a hash, a table, an object) is kept as
// the context's one value. Code junctions stored while the context lives are
// registered in it and handed outward to the parent context when it ends, or
// die with it when it has none (a method frame). Method frames, code frames
// and wrappers derive from it.
#ifndef ZORVEL_ENGINE_WCONTEXT_H
#define ZORVEL_ENGINE_WCONTEXT_H

#include "core/array.h"
#include "core/value.h"

class VJunction;

// What a context or a call produced: the kept value (text null), or else the
// text (value null). Never both, never neither.
struct Outcome {
    const String* text;
    Value* value;

    // The value, or the text as a new VString.
    Value& as_value() const { return value ? *value : text_as_value(); }
    // The text, or the value's text; a value without text raises "is '%s',
    // it has no string representation".
    const String& text_or_throw() const { return text ? *text : value->string_or_throw(); }

private:
    // The text as a new VString.
    Value& text_as_value() const;
};

class WContext : public Value {
public:
    explicit WContext(WContext* parent) : parent_(parent) {}
    // Ends the context: its junctions go to the parent, or die without one.
    // Runs also while an exception passes, and never fails.
    ~WContext() override;

    WContext(const WContext&) = delete;
    WContext& operator=(const WContext&) = delete;

    const char* type_name() const override { return "wcontext"; }
    // The text written, an empty String when nothing was.
    const String* to_string() const override;
    // The kept value's class, null when no value was kept.
    VStateless_class* class_of() const override;

    // Appends string to the text in language (keep_appended: the string's
    // own languages), creating the text on the first call.
    virtual void append_string(const String& string, Language language);
    // Keeps a value without text. A second one raises "zorvel.runtime"
    // "%s may not be overwritten with %s, store it to variable instead".
    virtual void keep_value(Value& value);
    // The value's text to append_string in language; a value without text
    // to keep_value.
    virtual void write_any(Value& value, Language language);
    // The kept value, else the text, else an empty String.
    virtual Outcome outcome() const;
    // Writes an outcome keeping its languages: its value with write_any,
    // else its text with append_string.
    void write_outcome(const Outcome& outcome);

    WContext* parent() const { return parent_; }
    // The text written, null while nothing was.
    const String* text() const { return text_; }
    // The kept value, null when none.
    Value* value() const { return value_; }
    // Puts value in the kept value's place: a copy of it that outlives it.
    void replace_value(Value& value) { value_ = &value; }

    // Set while the context collects the value of an expression.
    bool in_expression() const { return in_expression_; }
    void set_in_expression(bool in_expression) { in_expression_ = in_expression; }
    // Set once code in the context names a class; never cleared.
    bool class_referenced() const { return class_referenced_; }
    void mark_class_referenced() { class_referenced_ = true; }

    // Registers a code junction stored while this context is current.
    void register_junction(VJunction& junction);
    size_t junction_count() const { return junctions_ ? junctions_->count() : 0; }
    VJunction* junction(size_t index) const { return junctions_->get(index); }
    // Rebinds every registered junction to the parent (none: kills them)
    // and empties the list.
    void release_junctions();

protected:
    WContext* parent_;
    String* text_ = nullptr;
    Value* value_ = nullptr;
    bool in_expression_ = false;
    bool class_referenced_ = false;

private:
    // Made on the first registration; most contexts never register any.
    Array<VJunction*>* junctions_ = nullptr;
};

#endif
