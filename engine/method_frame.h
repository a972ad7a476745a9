// VMethodFrame: the frame of one method call. It binds the parameters,
// holds the locals and $result, knows the caller and self, and is the write
// context that collects the method's output. VConstructorFrame: the frame of
// a constructor or setter call, which drops all text written.
#ifndef ZORVEL_ENGINE_METHOD_FRAME_H
#define ZORVEL_ENGINE_METHOD_FRAME_H

#include <cstdint>

#include "core/hash.h"
#include "engine/call_params.h"
#include "engine/wcontext.h"

class Method;
struct Frame_layout;

typedef HashString<Value*> Locals_table;

// The void that marks "$result not set": reads as void, distinct from the
// shared void.
Value& result_not_set();

// Replaces every int and double among values with a fresh copy, so that a
// method changing a number in place never changes a literal of compiled code.
void make_numbers_fresh(Value** values, int count);

class VMethodFrame : public WContext {
public:
    VMethodFrame(Method& method, VMethodFrame* caller, Value& self);
    // The frame, with values bound as bind_params binds them.
    VMethodFrame(Method& method, VMethodFrame* caller, Value& self, Value** values, int count);
    ~VMethodFrame() override;

    const char* type_name() const override { return type_text; }
    // Whether value is a method frame (of either kind): its type name is
    // this class's text.
    static bool is(const Value& value) { return value.type_name() == type_text; }
    // The text of $result when set, else the text written.
    const String* to_string() const override;
    // "caller", "self", a local, else self's element.
    Value* read_element(const String& name) override;
    Element_store write_element(const String& name, Value* value, bool replace_only) override;
    VStateless_class* class_of() const override;
    VStateless_class* base_class() const override;
    // Text after $result was set is dropped.
    void append_string(const String& string, Language language) override;
    // The result of the call; settles the method's result usage.
    Outcome outcome() const override {
        bool result_owned;
        return outcome(result_owned);
    }
    // outcome, telling also whether the $result it gives was a number the
    // frame owned and had not lent: nothing else holds it once the frame
    // ends.
    Outcome outcome(bool& result_owned) const;

    // Binds values (a view, not copied, when the method names no parameters).
    void bind_params(Value** values, int count);
    // Every declared parameter is void.
    void bind_no_params();
    // $result unless not set; null without locals.
    Value* result_local() const;

    // Numbers the executor stored into locals when nothing else held them
    // are owned by the frame while only their local holds them: the frame
    // frees them when it ends or when the executor stores over them. Every
    // read that hands a local on (read_element, result_local, outcome) and
    // every other store over it gives its value up first.
    //
    // Stores a number nothing else holds into an existing local (any name
    // with all-locals); false when the name is no local of this frame.
    bool store_owned(const String& name, Value& value);
    // The local of that name (null: no such local, or "caller" or "self",
    // which special says) lent to the executor: lent says whether it is an
    // owned number, which the frame then neither frees nor stores over until
    // reown gives it back; a value lent and never given back is only given
    // up. A local that is not lent is handed on as read_element does.
    Value* lend_local(const String& name, bool& lent, bool& special);
    // The local of that name when it holds a number, else null (also for
    // "caller" and "self"); nothing changes.
    Value* number_local(const String& name) const;
    // The local of that name as it is, null when there is none (also for
    // "caller" and "self"); nothing changes.
    Value* local_value(const String& name) const;
    // A copy of local, a number that number_local found, for a reader that
    // only copies it: the frame is left as lend_local and reown would
    // leave it.
    Value* copy_of_number_local(Value& local) const;
    // The local of that name as it is, null when there is none; for readers
    // that only look at it and have ruled out "caller" and "self". Nothing
    // changes. hint is the inline place where the name was found last, set
    // anew (-1: not inline) when the local is not there. A frame
    // keeps each local in its place, and frames of one method place their
    // locals alike, so one hint serves every call; a hint may also tell a
    // name absent from the frames of one layout.
    [[gnu::always_inline]] Value* peek_local(const String& name, int& hint) const {
        if ((unsigned)hint < (unsigned)inline_count_ && inline_locals_[hint].body == name.body())
            return inline_locals_[hint].value;
        if (hint == absent_hint_)
            return nullptr;
        return peek_local_finding(name, hint);
    }
    // store_owned with such a hint.
    bool store_owned(const String& name, Value& value, int& hint) {
        if ((unsigned)hint < (unsigned)inline_count_ && inline_locals_[hint].body == name.body() &&
            inline_locals_[hint].value)
            return store_owned_at(hint, value);
        return store_owned_finding(name, value, hint);
    }
    // Leaves the frame as copy_of_number_local does for local, without the
    // copy: a local lent already is given up.
    void give_up_if_lent(const Value& local) const;
    // Takes back a lent value that was only looked at; nothing when the
    // frame gave it up meanwhile.
    void reown(const Value* value) const;
    // Gives value up: true when the frame owned it and had not lent it.
    bool disown(const Value* value) const;

    Method& method() const { return method_; }
    VMethodFrame* caller() const { return caller_; }
    Value& self() const { return self_; }
    Call_params& numbered_params() { return numbered_params_; }
    bool has_locals() const { return has_locals_; }

private:
    friend struct Frame_layout;
    static const char type_text[];
    VMethodFrame* caller_;
    // The locals: the first few names inline in the frame (no allocation
    // for a call), the rest in a table made when they do not fit.
    struct Inline_local {
        CORD body;
        uint32_t hash;
        Value* value;
    };
    static const int inline_capacity = 8;
    Inline_local inline_locals_[inline_capacity];
    int inline_count_ = 0;
    Locals_table* overflow_locals_ = nullptr;
    bool has_locals_ = false;
    Call_params numbered_params_;
    Value& self_;
    bool all_locals_;
    Method& method_;
    // The layout the frame started from, null when it was built name by
    // name; it places the parameters and $result of this frame.
    const Frame_layout* layout_ = nullptr;
    // While the frame holds the names of its layout, each in its place, and
    // no other (binding by places put them there and no local was added
    // since): the hint that tells a name absent from such frames of the
    // layout, below -1 and one for each layout. Else no_absent_hint, which
    // no hint is.
    static const int no_absent_hint = INT32_MAX;
    int absent_hint_ = no_absent_hint;
    static const int owned_capacity = 4;
    mutable Value* owned_[owned_capacity];
    mutable bool owned_lent_[owned_capacity];
    mutable int owned_count_ = 0;

    // The index of value among the owned, -1 when not owned.
    int owned_index(const Value* value) const;

    void set_local(const String& name, Value* value);
    // The local's value, null when there is none.
    Value* get_local(const String::Chars& key) const;
    // Sets a local; null removes it.
    void put_local(const String::Chars& key, Value* value);
    // The value slot of the key among the inline locals, null when the key
    // has none there.
    Value** inline_slot(const String::Chars& key);
    // The local's value, without giving it up.
    Value* peek_result() const;
    // The inline place of the key, -1 when it has none there.
    int inline_index(const String::Chars& key) const;
    [[gnu::noinline]] Value* peek_local_finding(const String& name, int& hint) const;

    bool store_owned_finding(const String& name, Value& value, int& hint);
    // store_owned over the existing inline local at index.
    bool store_owned_at(int index, Value& value);
    // Records value among the owned, while there is room.
    void own(Value& value);
    // The locals a frame starts with, declared locals and $result, built
    // name by name; true when they all fit inline.
    bool build_start_locals(bool with_result);
    // Whether the layout places the parameters of this frame: it started
    // from it and nothing has been bound or stored since.
    bool layout_binds() const;
    // Binds values (count of them, any number) to the declared parameters
    // by the places of the layout; the rest parameter is not bound.
    void bind_by_places(Value** values, int count);
    // The locals a frame starts with, from the method's layout when there
    // is one for it.
    void start();
    // The start's places from layout_; a frame of a method without
    // parameters holds all the names of its layout then.
    void copy_layout_items();
    // The frame holds just the names of its layout, each in its place.
    void hold_names_of_layout();
    // bind_params beyond the common call: every rule of binding.
    [[gnu::noinline]] void bind_params_by_rules(Value** values, int count);
    // The start of a frame of a method without a layout for it yet: built
    // name by name, and the layout from it when it fits.
    [[gnu::noinline]] void start_without_layout(bool with_result);
};

class VConstructorFrame : public VMethodFrame {
public:
    VConstructorFrame(Method& method, VMethodFrame* caller, Value& self) : VMethodFrame(method, caller, self) {}

    void append_string(const String&, Language) override {}
};

#endif
