// Method frames: locals, parameter binding, the two write strategies and
// the result of a call.
#include "engine/method_frame.h"

#include <cstdio>
#include <cstring>

#include "core/exception.h"
#include "core/vdouble.h"
#include "core/vhash.h"
#include "core/vint.h"
#include "core/vstring.h"
#include "engine/method.h"
#include "engine/stateless_class.h"

namespace {

const String& result_name() {
    static const String* name = new String("result", L_CLEAN);
    return *name;
}

// A number bound as a parameter is a fresh value, so that methods changing
// a number in place never change a literal of compiled code.
Value* fresh_if_number(Value* value) {
    if (VInt* number = dynamic_cast<VInt*>(value))
        return new VInt(number->value());
    if (VDouble* number = dynamic_cast<VDouble*>(value))
        return new VDouble(number->value());
    return value;
}

}  // namespace

void make_numbers_fresh(Value** values, int count) {
    for (int i = 0; i < count; ++i)
        values[i] = fresh_if_number(values[i]);
}

Value& result_not_set() {
    static VVoid* marker = new VVoid();
    return *marker;
}

VMethodFrame::VMethodFrame(Method& method, VMethodFrame* caller, Value& self)
    : WContext(nullptr),
      caller_(caller),
      locals_(nullptr),
      self_(self),
      all_locals_(method.all_locals),
      method_(method) {
    if (method.max_params != 0)
        return;
    locals_ = new Locals_table();
    if (method.locals)
        for (const String* name : *method.locals)
            locals_->put(name->chars(), &shared_vvoid());
    if (method.result_usage != Method::RU_NO_RESULT)
        locals_->put(result_name().chars(), &result_not_set());
}

VMethodFrame::~VMethodFrame() { delete locals_; }

void VMethodFrame::set_local(const String& name, Value* value) {
    if (!locals_)
        locals_ = new Locals_table();
    locals_->put(name.chars(), value);
}

void VMethodFrame::bind_params(Value** values, int count) {
    int names = method_.param_count();
    if (names == 0 && !method_.rest_param) {
        make_numbers_fresh(values, count);
        numbered_params_ = Call_params(values, count);
        return;
    }
    if (count > names && !method_.rest_param)
        throw Exception("zorvel.runtime", nullptr, "method of %s (%s) accepts maximum %d parameter(s) (%d present)",
                        class_of() ? class_of()->name_cstr() : "", self_.type_name(), names, count);
    for (int i = 0; i < names; ++i)
        set_local(*method_.params->get(i), i < count ? fresh_if_number(values[i]) : &shared_vvoid());
    if (!method_.rest_param)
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

void VMethodFrame::bind_no_params() {
    if (method_.params)
        for (const String* name : *method_.params)
            set_local(*name, &shared_vvoid());
}

Value* VMethodFrame::result_local() const {
    if (!locals_)
        return nullptr;
    Value* result = locals_->get(result_name().chars());
    return result == &result_not_set() ? nullptr : result;
}

const String* VMethodFrame::to_string() const {
    if (Value* result = result_local())
        return result->to_string();
    return WContext::to_string();
}

Value* VMethodFrame::read_element(const String& name) {
    if (name_is(name, "caller"))
        return caller_;
    if (name_is(name, "self"))
        return &self_;
    if (locals_)
        if (Value* local = locals_->get(name.chars()))
            return local;
    return self_.read_element(name);
}

Element_store VMethodFrame::write_element(const String& name, Value* value, bool) {
    if (all_locals_) {
        set_local(name, value);
        return Element_store::stored();
    }
    if (locals_ && locals_->get(name.chars())) {
        locals_->put(name.chars(), value);
        if (value)
            return Element_store::stored();
    }
    return self_.write_element(name, value, false);
}

VStateless_class* VMethodFrame::class_of() const { return self_.class_of(); }

VStateless_class* VMethodFrame::base_class() const { return self_.base_class(); }

void VMethodFrame::append_string(const String& string, Language language) {
    if (method_.result_usage == Method::RU_UNKNOWN && result_local())
        method_.result_usage = Method::RU_SETS_RESULT;
    if (method_.result_usage == Method::RU_SETS_RESULT)
        return;
    WContext::append_string(string, language);
}

Outcome VMethodFrame::outcome() const {
    if (!locals_)
        return WContext::outcome();
    if (Value* result = result_local()) {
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
