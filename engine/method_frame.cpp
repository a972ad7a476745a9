// Method frames: locals, parameter binding, the two write strategies and
// the result of a call.
#include "engine/method_frame.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/exception.h"
#include "core/vdouble.h"
#include "core/vhash.h"
#include "core/vint.h"
#include "core/vstring.h"
#include "engine/method.h"
#include "engine/prepared_code.h"
#include "engine/stateless_class.h"

namespace {

const String& result_name() {
    // Interned, so that it meets the compiled code's $result by pointer.
    static const String* name = new String(interned_name(String("result", L_CLEAN).chars()), L_CLEAN);
    return *name;
}

// Whether name is "caller" or "self", the frame's own two names. Flat text
// that starts with neither letter is told at its first byte; inlined, as
// every read of a frame asks it.
[[gnu::always_inline]] inline bool names_caller_or_self(const String& name) {
    CORD body = name.body();
    if (!body || (body[0] != 0 && body[0] != 'c' && body[0] != 's'))
        return false;
    size_t length = name.byte_length();
    return (length == 6 && name_is(name, "caller")) || (length == 4 && name_is(name, "self"));
}

// The type names VDouble::is and VInt::is compare with, asked once.
const char* const double_type_name = VDouble(0).type_name();
const char* const int_type_name = VInt(0).type_name();

// A number bound as a parameter is a fresh value, so that methods changing
// a number in place never change a literal of compiled code. One question
// of the type serves both tests.
[[gnu::always_inline]] inline Value* fresh_if_number(Value* value) {
    const char* type = value->type_name();
    if (type == double_type_name)
        return new VDouble(static_cast<VDouble*>(value)->value());
    if (type == int_type_name)
        return new VInt(static_cast<VInt*>(value)->value());
    return value;
}

// Gives the declared names the interned bodies of their texts, so that the
// locals made from them meet the names of compiled code by pointer. The
// texts stay the same.
void intern_names(Array<const String*>* names) {
    if (!names)
        return;
    for (size_t i = 0; i < names->count(); ++i) {
        const String& name = *(*names)[i];
        if (name.is_empty() || name.langs().is_rope())
            continue;
        const String::Chars& interned = interned_name(name.chars());
        if (interned.body() != name.body())
            (*names)[i] = new String(interned, name.langs().letter());
    }
}

}  // namespace

namespace {

// Names of locals come from many places of compiled code, each its own rope
// with the same text. Texts never change once made, so a pair of ropes found
// equal stays equal: the last pairs found are remembered, and a lookup that
// meets one again skips the comparison. The table is static storage, which
// the collector scans.
struct Equal_names {
    CORD first;
    CORD second;
};
Equal_names equal_names[512];

// Called once the hashes matched and the ropes differ; kept out of line so
// that the lookups around it stay small.
[[gnu::noinline]] bool same_name_text(CORD first, CORD second) {
    Equal_names& slot = equal_names[(((uintptr_t)first >> 4) ^ ((uintptr_t)second >> 3)) % 512];
    if (slot.first == first && slot.second == second)
        return true;
    if (CORD_cmp(first, second) != 0)
        return false;
    slot = {first, second};
    return true;
}

}  // namespace

Value* VMethodFrame::get_local(const String::Chars& key) const {
    uint32_t hash = key.hash();
    CORD body = key.body();
    for (int i = 0; i < inline_count_; ++i) {
        const Inline_local& local = inline_locals_[i];
        if (local.body == body || (local.hash == hash && same_name_text(local.body, body)))
            return local.value;
    }
    return overflow_locals_ ? overflow_locals_->get(key) : nullptr;
}

// Inlined: the reads of prepared code that miss their hint ask it.
[[gnu::always_inline]] inline int VMethodFrame::inline_index(const String::Chars& key) const {
    uint32_t hash = key.hash();
    CORD body = key.body();
    for (int i = 0; i < inline_count_; ++i) {
        const Inline_local& local = inline_locals_[i];
        if (local.body == body || (local.hash == hash && same_name_text(local.body, body)))
            return i;
    }
    return -1;
}

// The start of every frame of one script method, built by its first frame
// and kept in the Method: the declared locals, each void, then $result not
// set unless the method never sets it (the first start_count items), then
// the declared parameters, void, where binding them name by name places
// them (up to full_count), with the inline place of each parameter and of
// $result. The names and the two voids never change, so a copy is what
// building them again would make. There is a layout only when the start
// fits inline; it binds only when the parameters fit as well.
struct Frame_layout : public ZV_Allocated {
    bool with_result;
    bool params_inline;
    // Binding is all by places: named parameters, all inline, no rest.
    bool binds_alone;
    // Tells this layout from every other one, for hints of absent names.
    int serial;
    int param_count;
    int start_count;
    int full_count;
    // -1: $result has no inline place at the start.
    int result_slot;
    int* param_slots;
    VMethodFrame::Inline_local items[VMethodFrame::inline_capacity];

    // The layout of frame's method, from frame right after it has built its
    // start locals inline; frame is left as it was.
    static Frame_layout* build(VMethodFrame& frame, bool with_result);
};

Frame_layout* Frame_layout::build(VMethodFrame& frame, bool with_result) {
    static int layouts_built = 0;
    Frame_layout* layout = new Frame_layout();
    layout->serial = layouts_built++;
    layout->with_result = with_result;
    layout->start_count = frame.inline_count_;
    layout->result_slot = frame.inline_index(result_name().chars());
    const Method& method = frame.method_;
    int names = method.param_count();
    layout->param_slots = names ? safe_malloc_array<int>(names) : nullptr;
    // The parameters go in as binding them would put them, and out again:
    // the start keeps its own values, also where a parameter shares the
    // name of a local or of $result (binding gives that place its value).
    VMethodFrame::Inline_local start[VMethodFrame::inline_capacity];
    for (int i = 0; i < layout->start_count; ++i)
        start[i] = frame.inline_locals_[i];
    for (int i = 0; i < names; ++i) {
        frame.put_local((*method.params)[i]->chars(), &shared_vvoid());
        layout->param_slots[i] = frame.inline_index((*method.params)[i]->chars());
    }
    layout->params_inline = !frame.overflow_locals_;
    layout->param_count = names;
    layout->binds_alone = layout->params_inline && names > 0 && !method.rest_param;
    layout->full_count = frame.inline_count_;
    for (int i = 0; i < frame.inline_count_; ++i)
        layout->items[i] = i < layout->start_count ? start[i] : frame.inline_locals_[i];
    for (int i = 0; i < layout->start_count; ++i)
        frame.inline_locals_[i] = start[i];
    frame.inline_count_ = layout->start_count;
    delete frame.overflow_locals_;
    frame.overflow_locals_ = nullptr;
    return layout;
}

void make_numbers_fresh(Value** values, int count) {
    for (int i = 0; i < count; ++i)
        values[i] = fresh_if_number(values[i]);
}

const char VMethodFrame::type_text[] = "method_frame";

namespace {

// The marker of result_not_set, made on its first use; static storage,
// which the collector scans.
Value* result_marker = nullptr;

[[gnu::always_inline]] inline Value* not_set_marker() {
    if (__builtin_expect(!result_marker, 0))
        result_marker = new VVoid();
    return result_marker;
}

}  // namespace

Value& result_not_set() { return *not_set_marker(); }

VMethodFrame::VMethodFrame(Method& method, VMethodFrame* caller, Value& self)
    : WContext(nullptr),
      caller_(caller),
      self_(self),
      all_locals_(method.all_locals),
      method_(method) {
    start();
}

VMethodFrame::VMethodFrame(Method& method, VMethodFrame* caller, Value& self, Value** values, int count)
    : WContext(nullptr),
      caller_(caller),
      self_(self),
      all_locals_(method.all_locals),
      method_(method) {
    // The common call: the start and the parameters by the places of the
    // layout at once, as start and bind_params would leave them.
    const Frame_layout* layout = method.frame_layout;
    if (layout && method.max_params == 0 && layout->with_result == (method.result_usage != Method::RU_NO_RESULT) &&
        layout->binds_alone && count <= layout->param_count && prepared_guards_hold()) {
        has_locals_ = true;
        layout_ = layout;
        copy_layout_items();
        bind_by_places(values, count);
        return;
    }
    start();
    try {
        bind_params(values, count);
    } catch (...) {
        // No destructor runs for a frame its constructor left: what it
        // would free goes now. Binding owns no number.
        delete overflow_locals_;
        throw;
    }
}

// Inlined into both constructors.
[[gnu::always_inline]] inline void VMethodFrame::copy_layout_items() {
    // The places of the start and of the parameters at once, in a copy of
    // fixed size; those past the start count for nothing until binding
    // counts the parameters in.
    inline_count_ = layout_->start_count;
    if (layout_->full_count <= inline_capacity / 2)
        std::memcpy(inline_locals_, layout_->items, sizeof inline_locals_ / 2);
    else
        std::memcpy(inline_locals_, layout_->items, sizeof inline_locals_);
    if (layout_->full_count == layout_->start_count)
        hold_names_of_layout();
}

// In the always-fall-back build no name is told absent by its hint: the
// lookups run name by name.
[[gnu::always_inline]] inline void VMethodFrame::hold_names_of_layout() {
    if (prepared_guards_hold())
        absent_hint_ = -2 - layout_->serial;
}

[[gnu::always_inline]] inline void VMethodFrame::start() {
    if (method_.max_params != 0)
        return;
    has_locals_ = true;
    bool with_result = method_.result_usage != Method::RU_NO_RESULT;
    const Frame_layout* layout = method_.frame_layout;
    if (layout && layout->with_result == with_result) {
        layout_ = layout;
        copy_layout_items();
        return;
    }
    start_without_layout(with_result);
}

void VMethodFrame::start_without_layout(bool with_result) {
    if (!build_start_locals(with_result))
        return;
    method_.frame_layout = Frame_layout::build(*this, with_result);
    layout_ = method_.frame_layout;
    if (layout_->full_count == layout_->start_count)
        hold_names_of_layout();
}

bool VMethodFrame::build_start_locals(bool with_result) {
    intern_names(method_.params);
    intern_names(method_.locals);
    if (method_.locals)
        for (const String* name : *method_.locals)
            put_local(name->chars(), &shared_vvoid());
    if (with_result)
        put_local(result_name().chars(), &result_not_set());
    return !overflow_locals_;
}

VMethodFrame::~VMethodFrame() {
    for (int i = 0; i < owned_count_; ++i)
        if (!owned_lent_[i])
            delete owned_[i];
    delete overflow_locals_;
}

Value** VMethodFrame::inline_slot(const String::Chars& key) {
    int index = inline_index(key);
    return index < 0 ? nullptr : &inline_locals_[index].value;
}

Value* VMethodFrame::peek_local_finding(const String& name, int& hint) const {
    if (!has_locals_)
        return nullptr;
    hint = inline_index(name.chars());
    if (hint >= 0)
        return inline_locals_[hint].value;
    // A name absent from a frame holding just the names of its layout is
    // absent from every such frame of that layout.
    if (absent_hint_ != no_absent_hint) {
        hint = absent_hint_;
        return nullptr;
    }
    return overflow_locals_ ? overflow_locals_->get(name.chars()) : nullptr;
}

bool VMethodFrame::store_owned_finding(const String& name, Value& value, int& hint) {
    hint = has_locals_ ? inline_index(name.chars()) : -1;
    // What store_owned would find, from the one look at the inline locals.
    if (hint >= 0 && inline_locals_[hint].value)
        return store_owned_at(hint, value);
    if (hint < 0 && !overflow_locals_ && !all_locals_)
        return false;
    return store_owned(name, value);
}

bool VMethodFrame::store_owned_at(int index, Value& value) {
    Value* old = inline_locals_[index].value;
    inline_locals_[index].value = &value;
    if (owned_count_ && disown(old))
        delete old;
    own(value);
    return true;
}

void VMethodFrame::put_local(const String::Chars& key, Value* value) {
    uint32_t hash = key.hash();
    CORD body = key.body();
    for (int i = 0; i < inline_count_; ++i) {
        Inline_local& local = inline_locals_[i];
        if (local.body == body || (local.hash == hash && same_name_text(local.body, body))) {
            local.value = value;
            return;
        }
    }
    if (value && !overflow_locals_ && inline_count_ < inline_capacity) {
        inline_locals_[inline_count_++] = {body, hash, value};
        absent_hint_ = no_absent_hint;
        return;
    }
    if (!overflow_locals_) {
        if (!value)
            return;
        overflow_locals_ = new Locals_table();
        absent_hint_ = no_absent_hint;
    }
    overflow_locals_->put(key, value);
}

int VMethodFrame::owned_index(const Value* value) const {
    // Newest first: a $result given up at the end of a call was mostly
    // stored last. A value is owned at most once.
    for (int i = owned_count_ - 1; i >= 0; --i)
        if (owned_[i] == value)
            return i;
    return -1;
}

bool VMethodFrame::disown(const Value* value) const {
    int i = owned_index(value);
    if (i < 0)
        return false;
    bool lent = owned_lent_[i];
    --owned_count_;
    owned_[i] = owned_[owned_count_];
    owned_lent_[i] = owned_lent_[owned_count_];
    return !lent;
}

void VMethodFrame::reown(const Value* value) const {
    int i = owned_index(value);
    if (i >= 0)
        owned_lent_[i] = false;
}

void VMethodFrame::set_local(const String& name, Value* value) {
    has_locals_ = true;
    if (owned_count_)
        disown(get_local(name.chars()));
    put_local(name.chars(), value);
}

bool VMethodFrame::store_owned(const String& name, Value& value) {
    // One look at the inline locals finds the local and stores over it.
    Value** slot = has_locals_ ? inline_slot(name.chars()) : nullptr;
    Value* old = slot ? *slot : has_locals_ && overflow_locals_ ? overflow_locals_->get(name.chars()) : nullptr;
    if (!old && !all_locals_)
        return false;
    has_locals_ = true;
    if (slot)
        *slot = &value;
    else
        put_local(name.chars(), &value);
    if (old && disown(old))
        delete old;
    own(value);
    return true;
}

void VMethodFrame::own(Value& value) {
    if (owned_count_ < owned_capacity) {
        owned_[owned_count_] = &value;
        owned_lent_[owned_count_++] = false;
    }
}

Value* VMethodFrame::lend_local(const String& name, bool& lent, bool& special) {
    lent = false;
    special = names_caller_or_self(name);
    if (special)
        return nullptr;
    Value* local = has_locals_ ? get_local(name.chars()) : nullptr;
    if (!local)
        return nullptr;
    int i = owned_count_ ? owned_index(local) : -1;
    if (i < 0)
        return local;
    if (owned_lent_[i]) {
        // Lent already: this second reader may hand it anywhere.
        disown(local);
        return local;
    }
    owned_lent_[i] = true;
    lent = true;
    return local;
}

Value* VMethodFrame::number_local(const String& name) const {
    Value* local = local_value(name);
    return local && (VDouble::is(*local) || VInt::is(*local)) ? local : nullptr;
}

Value* VMethodFrame::local_value(const String& name) const {
    return has_locals_ && !names_caller_or_self(name) ? get_local(name.chars()) : nullptr;
}

Value* VMethodFrame::copy_of_number_local(Value& local) const {
    Value* copy = VDouble::is(local) ? static_cast<Value*>(new VDouble(static_cast<VDouble&>(local).value()))
                                     : new VInt(static_cast<VInt&>(local).value());
    give_up_if_lent(local);
    return copy;
}

void VMethodFrame::give_up_if_lent(const Value& local) const {
    // A local lent already is given up, as a second lend would.
    int i = owned_count_ ? owned_index(&local) : -1;
    if (i >= 0 && owned_lent_[i])
        disown(&local);
}

// Inlined into the binders: the common call binds here.
[[gnu::always_inline]] inline void VMethodFrame::bind_by_places(Value** values, int count) {
    // A frame with a layout holds the parameters' places past its count
    // already: it copied them all, or put them there building the layout.
    // Each value goes where binding by name would find or make its place.
    inline_count_ = layout_->full_count;
    const int* slots = layout_->param_slots;
    int names = layout_->param_count;
    int bound = count < names ? count : names;
    for (int i = 0; i < bound; ++i)
        inline_locals_[slots[i]].value = fresh_if_number(values[i]);
    for (int i = bound; i < names; ++i)
        inline_locals_[slots[i]].value = &shared_vvoid();
    hold_names_of_layout();
}

void VMethodFrame::bind_params(Value** values, int count) {
    // The common call: at most as many values as names, bound by places
    // into a frame just started from its layout.
    const Frame_layout* layout = layout_;
    if (layout && layout->binds_alone && count <= layout->param_count && layout_binds()) {
        bind_by_places(values, count);
        return;
    }
    bind_params_by_rules(values, count);
}

void VMethodFrame::bind_params_by_rules(Value** values, int count) {
    int names = method_.param_count();
    if (names == 0 && !method_.rest_param) {
        make_numbers_fresh(values, count);
        numbered_params_ = Call_params(values, count);
        return;
    }
    if (count > names && !method_.rest_param)
        throw Exception("zorvel.runtime", nullptr, "method of %s (%s) accepts maximum %d parameter(s) (%d present)",
                        class_of() ? class_of()->name_cstr() : "", self_.type_name(), names, count);
    if (layout_binds()) {
        bind_by_places(values, count);
    } else {
        for (int i = 0; i < names; ++i)
            set_local(*method_.params->get(i), i < count ? fresh_if_number(values[i]) : &shared_vvoid());
    }
    // The rest parameter takes a value only when there are values beyond
    // the names; otherwise its name reads like any other variable.
    if (!method_.rest_param || count <= names)
        return;
    VHash* rest = new VHash();
    HashStringValue& elements = rest->modifiable_hash();
    for (int i = names; i < count; ++i) {
        char key[16];
        snprintf(key, sizeof key, "%d", i - names);
        String& name = *new String();
        name.append_cstr_copy(key, strlen(key), L_CLEAN);
        elements.put(name.chars(), fresh_if_number(values[i]));
    }
    set_local(*method_.rest_param, rest);
}

bool VMethodFrame::layout_binds() const {
    // Overflow needs every inline place taken, so the count rules it out.
    return layout_ && layout_->params_inline && inline_count_ == layout_->start_count && owned_count_ == 0 &&
           prepared_guards_hold();
}

void VMethodFrame::bind_no_params() {
    if (method_.params && layout_binds()) {
        bind_by_places(nullptr, 0);
        return;
    }
    if (method_.params)
        for (const String* name : *method_.params)
            set_local(*name, &shared_vvoid());
}

// Inlined: every call's outcome and every text written ask it.
[[gnu::always_inline]] inline Value* VMethodFrame::peek_result() const {
    if (!has_locals_)
        return nullptr;
    Value* result = layout_ && layout_->result_slot >= 0 && prepared_guards_hold()
                        ? inline_locals_[layout_->result_slot].value
                        : get_local(result_name().chars());
    return result == not_set_marker() ? nullptr : result;
}

Value* VMethodFrame::result_local() const {
    Value* result = peek_result();
    if (result && owned_count_)
        disown(result);
    return result;
}

const String* VMethodFrame::to_string() const {
    if (Value* result = result_local())
        return result->to_string();
    return WContext::to_string();
}

Value* VMethodFrame::read_element(const String& name) {
    if (names_caller_or_self(name)) {
        if (name.byte_length() == 6)
            return caller_;
        return &self_;
    }
    if (has_locals_)
        if (Value* local = get_local(name.chars())) {
            if (owned_count_)
                disown(local);
            return local;
        }
    return self_.read_element(name);
}

Element_store VMethodFrame::write_element(const String& name, Value* value, bool) {
    if (all_locals_) {
        set_local(name, value);
        return Element_store::stored();
    }
    if (Value* old = has_locals_ ? get_local(name.chars()) : nullptr) {
        if (owned_count_)
            disown(old);
        put_local(name.chars(), value);
        if (value)
            return Element_store::stored();
    }
    return self_.write_element(name, value, false);
}

VStateless_class* VMethodFrame::class_of() const { return self_.class_of(); }

VStateless_class* VMethodFrame::base_class() const { return self_.base_class(); }

void VMethodFrame::append_string(const String& string, Language language) {
    if (method_.result_usage == Method::RU_SETS_RESULT)
        return;
    if (method_.result_usage == Method::RU_UNKNOWN && peek_result())
        method_.result_usage = Method::RU_SETS_RESULT;
    if (method_.result_usage == Method::RU_SETS_RESULT)
        return;
    WContext::append_string(string, language);
}

Outcome VMethodFrame::outcome(bool& result_owned) const {
    result_owned = false;
    if (!has_locals_)
        return WContext::outcome();
    if (Value* result = peek_result()) {
        // Given up as result_local gives it up.
        if (owned_count_)
            result_owned = disown(result);
        if (method_.result_usage == Method::RU_UNKNOWN)
            method_.result_usage = Method::RU_SETS_RESULT;
        return {nullptr, result};
    }
    if (method_.result_usage == Method::RU_SETS_RESULT)
        return {nullptr, &shared_vvoid()};
    method_.result_usage = Method::RU_NO_RESULT;
    method_.call_optimization = Method::CO_INTO_CALLER;
    return WContext::outcome();
}
