// The declaration actions of the grammar: what happens when the analyser has
// read the whole source as one body, a control method (@CLASS, @USE, @BASE,
// @OPTIONS) or a method declaration and its body. The grammar calls only
// these; the class model builds methods and classes behind them. Until it
// does, each declaration is recorded in a list that tests can read.
#ifndef ZORVEL_ENGINE_COMPILE_ACTIONS_H
#define ZORVEL_ENGINE_COMPILE_ACTIONS_H

#include "core/array.h"
#include "core/memory.h"

class Compile_state;
class Compiled_code;
class String;

// One declaration as the grammar saw it. The name is the STRING literal code
// of the declared name; parameter, local and control-line lists are the
// joined STRING literal codes (three words a name), empty when none.
struct Method_declaration : public ZV_Allocated {
    enum Kind { WHOLE_SOURCE, CONTROL, METHOD };
    Kind kind = METHOD;
    Compiled_code* name = nullptr;
    Compiled_code* parameters = nullptr;
    Compiled_code* locals = nullptr;
    Compiled_code* lines = nullptr;
    Compiled_code* code = nullptr;
    // The body was compiled in explicit-result mode.
    bool explicit_result = false;
};

// Runs the syntax analyser over state's whole source: 0 on success, 1 on a
// syntax or declaration error (message in state.error), 2 when the
// analyser's stack overflowed ("zorvel stack overflow"). Exceptions of the
// lexer and of actions pass through.
int parse_source(Compile_state& state);

// The source had no declaration: code is the body of the method "main".
void declare_whole_source(Compile_state& state, Compiled_code* code);

// A control method with its name and lines; false (message in state.error)
// refuses it and ends the analysis.
bool declare_control_method(Compile_state& state, Compiled_code* name, Compiled_code* lines);

// The declaration line of a method has been read, its body not yet: makes
// the method under construction and sets the body's explicit-result mode.
Method_declaration* start_method(Compile_state& state, Compiled_code* name, Compiled_code* parameters,
                                 Compiled_code* locals);

// The body of method has been read.
void finish_method(Compile_state& state, Method_declaration* method, Compiled_code* body);

// The declarations recorded since the last clear, in order.
const Array<Method_declaration*>& recorded_declarations();
void clear_recorded_declarations();

#endif
