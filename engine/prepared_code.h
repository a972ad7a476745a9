// Prepared code: the executor's fast form of one Compiled_code, derived
// from its words on the array's second run and cached beside it; the words
// never change and nothing a script can see shows it. Each prepared
// operation covers a run of original words and is guarded: it checks every
// condition it relies on before any effect, and when one fails the
// executor runs the original words instead, with the same stack and the
// same trace name and position.
//
// What is prepared: numeric expressions, the runs of number literals,
// variable reads and numeric operators after ENTER_EXPR, computed on plain
// numbers with no value made until the result escapes, their variables
// found through caches of the local's place and of static fields; whether a
// parameter list only pushes values of its words, and which forms of the
// in-place operators it has. The in-place ^if, ^while and ^for compute
// prepared conditions and bounds without their wrappers.
//
// Building with ZORVEL_PREPARED=0 leaves prepared code out; building with
// ZORVEL_ALWAYS_FALL_BACK=1 (tests only) makes every guard fail after the
// fast path has done all its work short of effects, so that the script
// tests exercise every fallback.
#ifndef ZORVEL_ENGINE_PREPARED_CODE_H
#define ZORVEL_ENGINE_PREPARED_CODE_H

#include <cstdint>

#include "core/memory.h"
#include "engine/accessor.h"
#include "engine/compiled_code.h"
#include "engine/method_frame.h"
#include "engine/vclass.h"

#ifndef ZORVEL_PREPARED
#define ZORVEL_PREPARED 1
#endif
#ifndef ZORVEL_ALWAYS_FALL_BACK
#define ZORVEL_ALWAYS_FALL_BACK 0
#endif

class Method;
class Request;
class VObject;
struct In_place_parameters;

// Where a variable name of prepared code was found last as a static field
// of the frame's self, a script class: the method whose frames can never
// have a local of that name, the class, and the field's pair. A pair
// without accessors is never replaced nor given any later (a property of
// that name refuses), so it stays the field while the method and the self
// are the same.
struct Field_cache {
    const Method* method;
    const Value* owner;
    // Null with a method: the method and self rule such a field out for
    // good (the name can be a local there, or self is no script class).
    Accessor_pair* pair;

    // The pair a read or store of name in frame reaches, when it is such a
    // field; else null, and the read or store goes the whole way.
    Accessor_pair* find(VMethodFrame& frame, const String& name);

private:
    // Looks the name up again and remembers what it found.
    Accessor_pair* fill(VMethodFrame& frame, const String& name);
};

// Where a store of a variable name of prepared code went last as a field of
// the frame's self, a script object: the method whose frames can never have
// a local of that name, the object, and the property epoch under which the
// object's class had no property of that name. While all three are the
// same, such a store is a plain store into the object's fields, unless the
// object's default setter is on.
struct Object_field_cache {
    const Method* method;
    const Value* owner;
    unsigned epoch;
    // Null with a method: the method and self rule such a store out.
    VObject* object;

    // The object whose fields a store of name in frame reaches, when it is
    // such a field; else null, and the store goes the whole way.
    VObject* find(VMethodFrame& frame, const String& name) {
        if (method == &frame.method() && owner == &frame.self() && epoch == VClass::properties_epoch())
            return object;
        return fill(frame, name);
    }

private:
    VObject* fill(VMethodFrame& frame, const String& name);
};

// Whether a variable name of prepared code, read in a frame whose self is
// a script object, is that object's own field when it has one: so when the
// frame's method can never have a local of the name, since fields win on
// reads. Kept for the method last asked about.
struct Object_field_read {
    const Method* method;
    bool never_local;
};

// A number while nothing can see it: an int, a double or a bool, which
// become a VInt, a VDouble or the shared VBool when they escape. Every kind
// keeps its value as a double too, so that the double operators need no
// conversion; ints and bools keep it as an int as well.
struct Plain_number {
    enum Kind : uint8_t { INT, DOUBLE, BOOL };
    double as_double;
    int32_t as_int;
    Kind kind;

    static Plain_number of_int(int32_t value) { return {double(value), value, INT}; }
    static Plain_number of_double(double value) { return {value, 0, DOUBLE}; }
    static Plain_number of_bool(bool value) { return {double(value), int32_t(value), BOOL}; }

    // The conversions of VInt, VDouble and VBool.
    double to_double() const { return as_double; }
    int to_int() const { return kind == DOUBLE ? double_to_int() : as_int; }
    // NaN is true, as VDouble has it.
    bool to_bool() const { return as_double != 0; }
    // The value the generic operators would have made: a new VInt or
    // VDouble, which nothing else holds, or the shared VBool.
    Value& boxed() const;

private:
    int double_to_int() const;
};

// What a step does, decoded from its opcode.
enum Numeric_step_kind : uint8_t {
    STEP_LITERAL,
    STEP_READ,
    STEP_NEGATE,
    STEP_BITNOT,
    STEP_LNOT,
    STEP_MINUS,
    STEP_PLUS,
    STEP_TIMES,
    STEP_DIVIDE,
    STEP_REMAINDER,
    STEP_INT_OPERATOR,
    STEP_LXOR,
    STEP_COMPARISON
};

// Where a binary operator takes its right operand from: the number its
// operand steps left on top, or a literal or a variable read merged into the
// operator's step (the word right before the operator).
enum Right_operand : uint8_t { RIGHT_STACK, RIGHT_LITERAL, RIGHT_READ };

// One step of a numeric expression: a number literal (LIT_AT), a variable
// read (FETCH_READ_CTX) or an operator (its opcode). The steps compute on
// doubles: every operator's result kind is fixed by the operator, and ints
// and bools are exact as doubles.
struct Numeric_step {
    Numeric_step_kind kind;
    Right_operand right;
    // What the evaluator jumps to: the kind, for comparisons the operator
    // too, and for binary operators the right operand's form.
    uint8_t code;
    uint32_t op;
    // Literals and reads, and operators with such a right operand: the
    // position of its word.
    Source_pos position;
    // Reads, and operators whose right operand is a read.
    const String* name;
    // Literals, and operators whose right operand is a literal.
    double literal;
    // Reads: the field the name was found as, and the inline place of the
    // local it was found as (VMethodFrame::peek_local).
    mutable Field_cache field;
    mutable int local_hint;
    // Reads: whether the name, read in a script object self, can be its
    // own field, for the method last asked about.
    mutable Object_field_read object_field = {};
};

// The words [first, end) of a code array that compute one number: at least
// one operator over literals and variables of the read context, or one
// variable read that a store or a whole (...) takes. When the expression is
// stored into a frame variable (STORE_FRAME_EXPR) the store is part of it
// and end is past the store.
struct Numeric_expression : public ZV_Allocated {
    uint32_t first;
    uint32_t end;
    uint32_t step_count;
    Numeric_step* steps;
    // The kind of the result: that of the last operator; a lone read keeps
    // the kind of the number it reads.
    Plain_number::Kind result_kind;
    bool lone_read;
    // The trace name and position the words leave once they ran: those of
    // the last read (null: no read, the name stays) and of the last
    // positioned word.
    const String* last_name;
    Source_pos last_position;
    // The method and self for which every read was found last as a static
    // field, null when not so.
    mutable const Method* fields_method;
    mutable const Value* fields_owner;
    // The STORE_FRAME_EXPR that takes the result, null name when another
    // operation does.
    const String* store_name;
    Source_pos store_position;
    mutable Field_cache store_field;
    mutable Object_field_cache store_object_field;
    mutable int store_hint;
};

class Prepared_code : public ZV_Allocated {
public:
    // The numeric expression whose first word is index (the word after an
    // ENTER_EXPR), null when none.
    const Numeric_expression* expression_at(size_t index) const {
        return expressions_ && index < count_ ? expressions_[index] : nullptr;
    }
    // When the whole array is ENTER_EXPR, a numeric expression and
    // EMIT_EXPR (a condition or an expression passed as code): that
    // expression, else null.
    const Numeric_expression* whole_expression() const { return whole_; }
    // The numeric statements the array begins with, one right after the
    // other from its first word (each ENTER_EXPR, a numeric expression and
    // the STORE_FRAME_EXPR of its result, as the bodies of many loops).
    const Numeric_expression* const* leading_statements() const { return leading_; }
    size_t leading_statement_count() const { return leading_count_; }
    // Whether every operation pushes a value it takes from its own words
    // (LIT_AT, LIT, MAKE_CODE_CLOSURE, MAKE_EXPR_CLOSURE), as the parameter
    // lists of most calls do: such code cannot fail and names nothing.
    bool values_only() const { return values_only_; }
    // How the in-place operators take this code as the parameter list of a
    // call (engine/in_place_operators.h), null when none of them can.
    const In_place_parameters* in_place_parameters() const { return in_place_; }

    // The prepared form of code, built from its words.
    static const Prepared_code* prepare(const Compiled_code& code);

private:
    const Numeric_expression** expressions_ = nullptr;
    size_t count_ = 0;
    const Numeric_expression* whole_ = nullptr;
    const Numeric_expression** leading_ = nullptr;
    size_t leading_count_ = 0;
    bool values_only_ = false;
    const In_place_parameters* in_place_ = nullptr;
};

// A field found, or ruled out, stays so while the method and self are the
// same: fill leaves method null when neither holds yet.
inline Accessor_pair* Field_cache::find(VMethodFrame& frame, const String& name) {
    if (method == &frame.method() && owner == &frame.self())
        return pair;
    return fill(frame, name);
}

// The prepared form of code for one run of it: null on its first run (a
// one-shot page pays nothing), built on the second and kept.
inline const Prepared_code* prepared_for_run(const Compiled_code& code) {
#if ZORVEL_PREPARED
    if (code.prepared)
        return code.prepared;
    if (!code.ran_before) {
        code.ran_before = true;
        return nullptr;
    }
    code.prepared = Prepared_code::prepare(code);
    return code.prepared;
#else
    (void)code;
    return nullptr;
#endif
}


// The prepared form of code if its runs have made one, else null.
inline const Prepared_code* prepared_if_made(const Compiled_code& code) {
#if ZORVEL_PREPARED
    return code.prepared;
#else
    (void)code;
    return nullptr;
#endif
}

// The last word of every fast path: in the always-fall-back build every
// guard fails here, after all the work short of effects.
inline bool prepared_guards_hold() { return !ZORVEL_ALWAYS_FALL_BACK; }

// Computes expression with its variables read from frame, the read context
// (its locals, else its self's fields), as the original words would. True
// with the number in result; false when a guard failed, with nothing
// changed that the original words would not change in the same way. Raises
// only what the original words raise at the same read (a property without a
// getter), with name and position set to that read's. The trace name and
// position the words leave when they run through are the caller's to set
// (leave_trace_state), since a store right after sets its own.
bool run_numeric_expression(Request& request, const Numeric_expression& expression, VMethodFrame& frame,
                            Plain_number& result, const String*& name, Source_pos& position);

// Sets the trace name and position as the words of expression leave them
// once they ran through.
inline void leave_trace_state(const Numeric_expression& expression, const String*& name, Source_pos& position) {
    if (expression.last_name)
        name = expression.last_name;
    position = expression.last_position;
}

// The value of code run as a condition or as an expression passed as code,
// with read_context and method_frame as its contexts, when code is a whole
// numeric expression (or a read of one number local) and every guard holds;
// counts the nested run as Request::evaluate does. False when a guard failed
// or there is no prepared form; the caller then runs the code itself.
bool evaluate_prepared_closure(Request& request, const Compiled_code& code, Value* read_context,
                               VMethodFrame* method_frame, Plain_number& result);

#endif
