// Code generation for the grammar: the tools that append and rewrite words
// of compiled code, and one builder for each construct of the language that
// the grammar actions call (reading and writing variables, calls and their
// parameters, expressions, literals), including the merges that fold common
// opcode sequences into single opcodes. The builders append to the array of
// their first argument or make a new one; an array is never placed twice in
// the output.
#ifndef ZORVEL_ENGINE_CODEGEN_H
#define ZORVEL_ENGINE_CODEGEN_H

#include <cstddef>

#include "engine/compiled_code.h"

class Compile_state;

// ---- Code tools -------------------------------------------------------------

Compiled_code* new_code();
void append_op(Compiled_code& code, Operation op);
// Appends op and a code word pointing to nested (which may be null).
void append_op_code(Compiled_code& code, Operation op, Compiled_code* nested);
void append_code(Compiled_code& code, const Compiled_code& other);
// Appends count words of other from word from on; count -1 means all the
// remaining words; nothing when from is past the end.
void append_code_slice(Compiled_code& code, const Compiled_code& other, size_t from, long count);
// When word 0 is old_op, makes it new_op and answers true.
bool replace_first_op(Compiled_code& code, Operation old_op, Operation new_op);
// Looks at the last word (the second-to-last when with_operand): when it is
// old_op it becomes new_op, else other_op is appended.
void replace_last_op_or_append(Compiled_code& code, Operation old_op, bool with_operand, Operation new_op,
                               Operation other_op);
// The literal at word + 2 when word word is op, else null.
Value* literal_value_at(const Compiled_code& code, size_t word, Operation op);
// The text of that literal, else null.
const String* literal_string_at(const Compiled_code& code, size_t word, Operation op);
// Makes the literal of a three-word literal code hold string instead.
void set_literal_string(Compiled_code& code, const String& string);
// Turns a literal whose text starts with a digit into its number; raises
// "number.format" when the text is no number.
void literal_to_number(Compiled_code& code);
// When path (length words) starts with the plain name "self", appends to
// result the code that reads from self and answers true; else false.
bool merge_self_path(Compiled_code& result, const Compiled_code& path, size_t length);

// The shared constants of compiled code, each with position word 0.
Compiled_code* code_empty_string();
Compiled_code* code_bool(bool value);

// ---- Constructs ---------------------------------------------------------------

// The words of second appended to first; answers first.
Compiled_code* code_join(Compiled_code* first, Compiled_code* second);
// Literal text written out.
Compiled_code* code_text_output(Compiled_code* string);
// A dotted name read in full from the read context (or self).
Compiled_code* code_read_path(Compile_state& state, Compiled_code* path);
// A read variable written out.
Compiled_code* code_read_output(Compiled_code* read);
// The container and name of $name... being assigned; null (with the message
// in state.error) for $self itself, which has no name to store under.
Compiled_code* code_assignment_target(Compile_state& state, Compiled_code* path);
// $.name...: the write context, then the path.
Compiled_code* code_write_context_target(Compiled_code* path);
// The value parts of an assignment.
Compiled_code* code_store_value(Compiled_code* value);
Compiled_code* code_store_expression(Compiled_code* expression);
Compiled_code* code_store_code(Compiled_code* codes);
// A whole assignment from its name code and value code.
Compiled_code* code_assignment(Compiled_code* name, Compiled_code* value);
// Code run into a new object or text context.
Compiled_code* code_collect_object(Compiled_code* codes);
Compiled_code* code_collect_text(Compiled_code* codes);
// Name parts: a FETCH after a name value, $name used as a name, a $name
// written into a name, and a name with $ parts.
Compiled_code* code_fetch(Compiled_code* name);
Compiled_code* code_context_name(Compiled_code* string);
Compiled_code* code_fetch_output(Compiled_code* name);
Compiled_code* code_name_with_parts(Compiled_code* string, Compiled_code* writes);
// Class prefixes Name: and Name::; null (with the message in state.error)
// when refused.
Compiled_code* code_class_prefix(Compile_state& state, Compiled_code* string);
Compiled_code* code_constructor_prefix(Compile_state& state, Compiled_code* prefix);
// Call parameters and calls.
Compiled_code* code_expression_parameter(Compiled_code* expression);
Compiled_code* code_code_parameter(Compiled_code* codes);
Compiled_code* code_call(Compiled_code* name, Compiled_code* parameters);
Compiled_code* code_call_output(Compiled_code* call);
// Expressions.
Compiled_code* code_unary(Compiled_code* operand, Operation op);
Compiled_code* code_binary(Compiled_code* left, Compiled_code* right, Operation op);
Compiled_code* code_short_circuit(Compiled_code* left, Compiled_code* right, Operation op);
Compiled_code* code_bare_word(Compiled_code* string);
Compiled_code* code_quoted_string(Compiled_code* codes);

#endif
