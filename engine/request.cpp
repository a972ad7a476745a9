// The request's own state: the value stack, the exception trace, saving and
// restoring around a caught exception, the class table and disk paths.
#include "engine/request.h"

#include <cstring>

#include "core/exception.h"
#include "core/memory.h"
#include "core/xml_bridge.h"
#include "engine/executor.h"
#include "engine/front_end.h"
#include "engine/method.h"
#include "engine/method_frame.h"
#include "engine/stateless_class.h"

namespace {

// GC_MALLOC hands out zeroed memory that the collector scans, so pointers kept in the slots keep
// their targets alive. No constructor runs, and a null result is left for the caller to check.
template <typename T> T* new_slots(size_t count) { return static_cast<T*>(GC_MALLOC(count * sizeof(T))); }

}  // namespace

Value_stack::Value_stack() : items_(new_slots<Value*>(4)), capacity_(4), count_(0) {
    if (!items_)
        report_out_of_memory("allocate", 4 * sizeof(Value*));
}

// Called when count_ equals capacity_, so the whole block is copied: 4 slots become 8, then 16.
// The capacity changes only after the new block is in place.
void Value_stack::grow() {
    size_t capacity = capacity_ * 2;
    Value** items = new_slots<Value*>(capacity);
    if (!items)
        report_out_of_memory("allocate", capacity * sizeof(Value*));
    memcpy(items, items_, count_ * sizeof(Value*));
    // The old slots stay as they are: views into them remain readable.
    items_ = items;
    capacity_ = capacity;
}

Trace_stack::Trace_stack() : items_(new_slots<Trace_entry>(4)), capacity_(4), count_(0) {
    if (!items_)
        report_out_of_memory("allocate", 4 * sizeof(Trace_entry));
}

// Grows by doubling like the value stack. A reference taken from get() before a push that grows
// still points into the old block, not the new one.
void Trace_stack::push(const String* name, Source_pos position) {
    if (count_ == capacity_) {
        size_t capacity = capacity_ * 2;
        Trace_entry* items = new_slots<Trace_entry>(capacity);
        if (!items)
            report_out_of_memory("allocate", capacity * sizeof(Trace_entry));
        memcpy(items, items_, count_ * sizeof(Trace_entry));
        items_ = items;
        capacity_ = capacity;
    }
    items_[count_++] = Trace_entry{name, position};
}

// The order fixes the numbers: method_file() treats 0 as "no file", and the first file registered
// afterwards gets 2.
Request::Request() {
    file_names_.push(new String("UNKNOWN", L_CLEAN));
    file_names_.push(new String("-body of process-", L_CLEAN));
}

Request::~Request() noexcept(false) {
    if (have_xml_generic_errors())
        front_log(front_context_, "warning: unreported xmlGenericErrors: %s", take_xml_generic_errors());
}

// Keeps the address of the name, not a copy, so the string must live as long as the request.
// Registering the same name twice gives two numbers.
unsigned Request::register_file(const String& name) {
    file_names_.push(&name);
    return (unsigned)file_names_.count() - 1;
}

const String* Request::file_name_of(unsigned number) const {
    return number < file_names_.count() ? file_names_.get(number) : nullptr;
}

const String* Request::method_file(const Method& method) const {
    unsigned file = method_file_number(method.code);
    return file ? file_name_of(file) : nullptr;
}

// The values follow the member order of Saved_state. Only the heights of the stack and the trace
// are recorded, not their contents.
Request::Saved_state Request::save_state() const {
    return {method_frame_, read_context_, write_context_, call_nesting_, json_nesting_, stack_.count(),
            trace_.count(), language_};
}

void Request::restore_state(const Saved_state& state) {
    set_contexts(state.method_frame, state.read_context, state.write_context);
    call_nesting_ = state.call_nesting;
    json_nesting_ = state.json_nesting;
    // Drops what was pushed since the save; the stack must not have sunk below the saved height.
    stack_.set_count(state.stack_count);
    language_ = state.language;
}

// Needs a current method frame; the pointer is null until one is set.
Value& Request::current_self() const { return method_frame_->self(); }

void Request::set_main_class(VStateless_class& main_class) {
    main_class_ = &main_class;
    put_class(main_class);
}

// Classes enter the table through here, so that the change of method tables is noted before the
// new entry can be found.
void Request::put_class(VStateless_class& value_class) {
    VStateless_class::note_method_tables_change();
    classes_.put(value_class.name().chars(), &value_class);
}

VStateless_class* Request::registered_class(const String& name) const { return classes_.get(name.chars()); }

// The result is either the name itself or a new string, so callers must not count on a fresh
// object.
const String& Request::disk_path(const String& name) const {
    const char* text = name.flatten();
    if (text[0] == '/') {
        if (!document_root_)
            return name;
        String& path = *new String();
        document_root_->append_into(path, keep_appended);
        name.append_into(path, keep_appended);
        return path;
    }
    if (strstr(text, "://") || !script_path_)
        return name;
    const char* script = script_path_->flatten();
    const char* slash = strrchr(script, '/');
    if (!slash)
        return name;
    String& path = *new String();
    // The + 1 keeps the slash: script "/www/x/index.html" and name "b.txt" give "/www/x/" and then
    // "/www/x/b.txt".
    path.append_cstr_copy(script, (size_t)(slash - script) + 1, L_CLEAN);
    name.append_into(path, keep_appended);
    return path;
}
