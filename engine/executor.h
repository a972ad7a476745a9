// The executor's helpers beside its dispatch loop: the expression
// operators, the calls and constructions started by opcodes, and the
// collection of bracketed values. Request::run_code is the loop itself.
#ifndef ZORVEL_ENGINE_EXECUTOR_H
#define ZORVEL_ENGINE_EXECUTOR_H

#include "engine/compiled_code.h"

class Request;
class String;
class Value;

// The text of a name or operand, or "is '%s', it has no string
// representation".
const String& name_text(const Value& value);

// Unary operators: pop x, push the result.
void run_unary_operator(Request& request, Operation op);
// Binary operators other than AND_THEN and OR_ELSE: pop right, then left.
void run_binary_operator(Request& request, Operation op);
// AND_THEN and OR_ELSE: pop the right code, then left.
void run_logical_operator(Request& request, Operation op);

// INVOKE and INVOKE_EMIT with their parameter code (null: none).
void run_invoke(Request& request, const Compiled_code* parameters, bool emit);
// NEW_OBJECT and NEW_OBJECT_EMIT.
void run_new_object(Request& request, const String& class_name, const String& constructor_name,
                    const Compiled_code* parameters, bool emit);
// COLLECT_TEXT and COLLECT_OBJECT.
void run_collect(Request& request, const Compiled_code& code, bool as_object);
// STORE_CODE into container under name.
void run_store_code(Request& request, const Compiled_code& code, Value& container, const String& name);

// The file a script method was compiled from, as its file number: the
// first position word with a non-zero file; 0 when none.
unsigned method_file_number(const Compiled_code* code);

#endif
