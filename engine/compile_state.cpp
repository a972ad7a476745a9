// Compile_state: set-up of one compilation and the lexer's state stack.
#include "engine/compile_state.h"

#include "core/exception.h"

// Sets up the record of one compilation and keeps the lexer's stack of states. Lexing starts in
// LS_TEXT with nothing saved; push_state and pop_state then move between the current state and
// state_stack. Neither touches brackets, whose counters are indexed by the same depth.
Compile_state::Compile_state(Request* request_, VStateless_class* current_class_, const char* source_,
                             unsigned file_number_, int line_)
    : main_alias(nullptr),
      last_line_end_column(0),
      request(request_),
      current_class(current_class_),
      pending_class(nullptr),
      source(source_),
      file_number(file_number_),
      line(line_),
      column(0),
      at_start(true),
      pending_token(0),
      text_line(0),
      text_column(0),
      text_position_set(false),
      state(LS_TEXT),
      depth(0),
      state_stack(),
      brackets(),
      literal_next(false),
      in_call_name(false),
      explicit_result(false),
      appending(false),
      error() {}

void Compile_state::push_state(int new_state) {
    // depth is both the number of saved states and the next free slot, so the test must precede
    // the write: slot 99 is the last one.
    if (depth == LEXER_STACK_SIZE)
        throw Exception(nullptr, nullptr, "push_LS: ls_stack overflow");
    state_stack[depth++] = state;
    state = new_state;
}

void Compile_state::pop_state() {
    if (depth == 0)
        throw Exception(nullptr, nullptr, "pop_LS: ls_stack underflow");
    state = state_stack[--depth];
}
