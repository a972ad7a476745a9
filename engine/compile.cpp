// The compile entry: sets up the compile state, runs the analyser and turns
// a failed analysis into the positioned "zorvel.compile" exception.
#include "engine/compile.h"

#include "core/exception.h"
#include "core/string.h"
#include "engine/compile_actions.h"
#include "engine/compile_error.h"
#include "engine/compile_state.h"
#include "engine/stateless_class.h"

namespace {

// Runs one compilation from source text to an array of classes, with the environment reachable
// through this one process-wide pointer while it lasts. compile sets the pointer, fills a
// Compile_state, lets parse_source work on it, and then either raises the error or copies out the
// classes. Standalone_compile_environment finds only classes registered in it and records the
// methods defined.
Compile_environment* current_environment = nullptr;

}  // namespace

Compile_environment* current_compile_environment() {
    return current_environment;
}

Compile_environment_scope::Compile_environment_scope(Compile_environment& environment)
    : previous_(current_environment) {
    current_environment = &environment;
}

Compile_environment_scope::~Compile_environment_scope() {
    // Restoring the saved pointer instead of null lets one compile run inside another; this also
    // happens when an exception leaves compile.
    current_environment = previous_;
}

Array<VStateless_class*>& compile(Compile_environment& environment, VStateless_class& target, const char* source,
                                  const String* main_alias, unsigned file_number, int line_offset) {
    Compile_environment_scope scope(environment);
    Compile_state state(environment.request(), &target, source, file_number, line_offset);
    state.main_alias = main_alias;
    // The target goes in before parsing, so classes pushed later come after it.
    state.classes.push(&target);
    if (parse_source(state) != 0)
        raise_compile_error(state, environment.file_name(file_number));
    // state ends with this call, so the class pointers are copied to a heap array for the caller.
    Array<VStateless_class*>& classes = *new Array<VStateless_class*>(state.classes.count());
    for (VStateless_class* value_class : state.classes)
        classes.push(value_class);
    return classes;
}

Standalone_compile_environment::Standalone_compile_environment() {}

VStateless_class* Standalone_compile_environment::find_class(const String& name) {
    return registered_class(name);
}

VStateless_class* Standalone_compile_environment::registered_class(const String& name) {
    return classes_.get(name.chars());
}

void Standalone_compile_environment::register_class(VStateless_class& value_class) {
    classes_.put(value_class.name().chars(), &value_class);
}

void Standalone_compile_environment::use_file(const String& file_name, const char*) {
    throw Exception("zorvel.compile", &file_name, "can not use files here");
}

const char* Standalone_compile_environment::file_name(unsigned file_number) {
    // File numbers are the indexes that add_file_name hands out, from 0; one beyond the list gives
    // "unknown".
    return file_number < file_names_.count() ? file_names_[file_number] : "unknown";
}

void Standalone_compile_environment::method_defined(VStateless_class& owner, const String& name, Method& method) {
    defined_.push(new Defined_method(&owner, &name, &method));
}

unsigned Standalone_compile_environment::add_file_name(const char* name) {
    file_names_.push(name);
    return static_cast<unsigned>(file_names_.count() - 1);
}
