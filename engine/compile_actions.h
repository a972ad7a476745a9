// The declaration actions of the grammar: what happens when the analyser has
// read the whole source as one body, a control method (@CLASS, @USE, @BASE,
// @OPTIONS) or a method declaration and its body. They make script methods,
// add them to the class being compiled, declare and register classes and
// set class options, working on the class table through the environment of
// the running compilation (engine/compile.h).
#ifndef ZORVEL_ENGINE_COMPILE_ACTIONS_H
#define ZORVEL_ENGINE_COMPILE_ACTIONS_H

#include "core/array.h"
#include "core/memory.h"
#include "engine/method.h"

class Compile_state;
class Compiled_code;
class String;

// A method between its declaration line and the end of its body: the method
// made from the declaration line and the name it is added under (without
// the "static:" prefix, before the main alias).
struct Method_declaration : public ZV_Allocated {
    Method* method = nullptr;
    const String* name = nullptr;
};

// Runs the syntax analyser over state's whole source: 0 on success, 1 on a
// syntax or declaration error (message in state.error), 2 when the
// analyser's stack overflowed ("zorvel stack overflow"). Exceptions of the
// lexer and of actions pass through. A compile environment must be current.
int parse_source(Compile_state& state);

// The source had no declaration: code becomes the method "main" (or the main
// alias) of the current class.
void declare_whole_source(Compile_state& state, Compiled_code* code);

// A control method with its name and lines; false (message in state.error)
// refuses it and ends the analysis. May raise what loading a used file,
// @autouse, attaching a base or setting a call type raises.
bool declare_control_method(Compile_state& state, Compiled_code* name, Compiled_code* lines);

// The declaration line of a method has been read, its body not yet: commits
// a pending class, makes the method under construction and sets the body's
// explicit-result mode. Raises "zorvel.compile" for a prefix other than
// "static".
Method_declaration* start_method(Compile_state& state, Compiled_code* name, Compiled_code* parameters,
                                 Compiled_code* locals);

// The body of method has been read: it becomes the method's code and the
// method is added to the current class.
void finish_method(Compile_state& state, Method_declaration* method, Compiled_code* body);

// Helpers of the actions.

// A class declared by @CLASS and not registered yet becomes the current
// class, is registered and is appended to the compilation's classes.
void commit_pending_class(Compile_state& state);
// The call type of a declared method name: static for "static:name" (name
// is then set to the part after the colon), else the default call type of
// the pending class, or of the current class when none is pending.
Method::Call_type method_call_type_from_name(Compile_state& state, const String*& name);
// Sets the default call type of the pending class, or of the current class;
// raises "zorvel.runtime" when it is already set.
void set_class_call_type(Compile_state& state, Method::Call_type call_type);
// The main alias for the name "main" when one is set, else name.
const String& main_alias_for(const Compile_state& state, const String& name);

// A script method; a last parameter "*name" becomes the rest parameter.
Method* new_script_method(Method::Call_type call_type, Array<const String*>* params, Array<const String*>* locals,
                          Compiled_code* code, bool all_locals);

#endif
