// The executor's helpers beside its dispatch loop: the expression
// operators, the calls and constructions started by opcodes, and the
// collection of bracketed values. Request::run_code is the loop itself.
#ifndef ZORVEL_ENGINE_EXECUTOR_H
#define ZORVEL_ENGINE_EXECUTOR_H

#include <cstddef>

#include "engine/compiled_code.h"

class Request;
class String;
class VMethodFrame;
class Value;

// The text of a name or operand, or "is '%s', it has no string
// representation".
const String& name_text(const Value& value);

// Numbers the executor made that one value-stack slot alone holds: results
// of operators, and expression operands made for one read. Whoever pops such
// a number may reuse it or free it, as nothing else can reach it. The records
// live for the run of one code array and are dropped by every operation that
// could hand a value on; a record is a position and the value there.
class Fresh_numbers {
public:
    enum Kind { NONE, FRESH, LENT };

    Fresh_numbers() = default;
    Fresh_numbers(const Fresh_numbers&) = delete;
    Fresh_numbers& operator=(const Fresh_numbers&) = delete;

    // Drops every record. A lent value may now go anywhere: it stays lent,
    // so its frame never frees it.
    void clear() { count_ = 0; }
    void add(size_t position, Value* value) { add(position, value, nullptr); }
    // A frame's owned local lent to the stack slot at position
    // (VMethodFrame::lend_local).
    void add_lent(size_t position, Value* value, VMethodFrame& lender) { add(position, value, &lender); }
    // What value at position is; the record goes. A lent value goes back to
    // its frame: its taker only reads it or copies it, and runs no code
    // before it is done with it.
    Kind take(size_t position, const Value* value) {
        for (int i = count_ - 1; i >= 0; --i)
            if (records_[i].position == position && records_[i].value == value) {
                VMethodFrame* lender = records_[i].lender;
                records_[i] = records_[--count_];
                if (!lender)
                    return FRESH;
                give_back(*lender, value);
                return LENT;
            }
        return NONE;
    }

private:
    struct Record {
        size_t position;
        const Value* value;
        VMethodFrame* lender;
    };
    static const int capacity = 4;
    Record records_[capacity];
    int count_ = 0;

    void add(size_t position, Value* value, VMethodFrame* lender) {
        if (count_ == capacity)
            clear();
        records_[count_++] = {position, value, lender};
    }
    static void give_back(VMethodFrame& lender, const Value* value);
};

// Unary operators: pop x, push the result.
void run_unary_operator(Request& request, Operation op, Fresh_numbers& fresh);
// Binary operators other than AND_THEN and OR_ELSE: pop right, then left.
void run_binary_operator(Request& request, Operation op, Fresh_numbers& fresh);

// The number the last EMIT_EXPR kept when it was made for that expression
// alone (a copy of a variable's number, or an operator's result), else null.
Value* last_fresh_expression_value();
void set_last_fresh_expression_value(Value* value);
// Request::read_element, telling also whether the element is such a fresh
// number: the value of an expression passed as code, made by this read.
// With lender: an owned local of a method frame is read without the frame
// giving it up, and *lender is that frame (else null); the reader records it
// with Fresh_numbers::add_lent.
Value& read_element_noting_fresh(Request& request, Value& container, const String& name, bool& fresh,
                                 VMethodFrame** lender = nullptr);
// INVOKE and INVOKE_EMIT; true when INVOKE pushed a number that nothing else
// holds (an owned $result of the ended frame).
bool run_invoke_noting_fresh(Request& request, const Compiled_code* parameters, bool emit);
// Runs code as Request::run_code would when it is an expression of one
// variable read (ENTER_EXPR, FETCH_READ_CTX, EMIT_EXPR), the form of every
// ($name) parameter, into the current write context; false, with nothing
// done, for code of any other form.
bool run_lone_read(Request& request, const Compiled_code& code);
// When code is of the form run_lone_read runs and the variable it reads is
// a number among the locals of read_context, a method frame: that local,
// else null. Nothing changes.
Value* lone_read_number(const Compiled_code& code, Value* read_context);
// The value such a run would keep, made without running it: the copy of
// the number, noted as last_fresh_expression_value.
Value& copy_lone_read_number(Value& read_context, Value& number);
// Runs code as Request::run_code would when its prepared form begins with
// numeric statements over the current read context, a method frame: the
// statements on plain numbers, then the rest of the words, from the
// expression of the first statement whose guards fail, in run_code (which
// does not try that expression a second time). False, with nothing done,
// otherwise. Raises what run_code raises, with its trace entry.
bool run_prepared_statement(Request& request, const Compiled_code& code);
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
