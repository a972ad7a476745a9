// Prepared code: the prepare pass over a code array's words, and the
// evaluation of numeric expressions on plain numbers with their guards.
#include "engine/prepared_code.h"

#include "core/exception.h"
#include "core/vbool.h"
#include "core/vdouble.h"
#include "core/vint.h"
#include "engine/accessor.h"
#include "engine/executor.h"
#include "engine/in_place_operators.h"
#include "engine/junction.h"
#include "engine/method.h"
#include "engine/method_frame.h"
#include "engine/number_operators.h"
#include "engine/request.h"
#include "engine/vclass.h"
#include "engine/vobject.h"

namespace {

// Deeper expressions take the generic path.
const uint32_t depth_limit = 16;

bool is_binary_numeric(uint32_t op) { return (op >= MINUS && op <= BITXOR) || op == LXOR || (op >= NLT && op <= NNE); }
bool is_unary_numeric(uint32_t op) { return op == NEGATE || op == BITNOT || op == LNOT; }

Numeric_step_kind step_kind(uint32_t op) {
    switch (op) {
    case LIT_AT: return STEP_LITERAL;
    case FETCH_READ_CTX: return STEP_READ;
    case NEGATE: return STEP_NEGATE;
    case BITNOT: return STEP_BITNOT;
    case LNOT: return STEP_LNOT;
    case MINUS: return STEP_MINUS;
    case PLUS: return STEP_PLUS;
    case TIMES: return STEP_TIMES;
    case DIVIDE: return STEP_DIVIDE;
    case REMAINDER: return STEP_REMAINDER;
    case LXOR: return STEP_LXOR;
    default: return op >= IDIVIDE && op <= BITXOR ? STEP_INT_OPERATOR : STEP_COMPARISON;
    }
}

// The kind of number a step leaves: fixed by its operator (a lone read
// keeps what it reads, which its expression tells apart).
Plain_number::Kind result_kind(Numeric_step_kind kind) {
    switch (kind) {
    case STEP_INT_OPERATOR: return Plain_number::INT;
    case STEP_LNOT:
    case STEP_LXOR:
    case STEP_COMPARISON: return Plain_number::BOOL;
    default: return Plain_number::DOUBLE;
    }
}

// The evaluator's jump codes: the leaves and unary operators by kind, then
// each binary operator (the comparisons one by one) in its three forms, then
// the remainder by a whole literal, and the end of the steps.
const uint8_t first_binary_code = STEP_MINUS;
const uint8_t binary_code_count = 13 * 3;
const uint8_t remainder_by_whole_code = first_binary_code + binary_code_count;
const uint8_t int_divide_by_literal_code = remainder_by_whole_code + 1;
const uint8_t end_code = int_divide_by_literal_code + 1;

// A literal that a remainder can take as an integer: whole, not zero, and
// exact as an integer.
bool whole_divisor(double literal) {
    return literal != 0 && literal > -exact_integer_limit && literal < exact_integer_limit &&
           (double)(int64_t)literal == literal;
}

uint8_t step_code(const Numeric_step& step) {
    if (step.kind < STEP_MINUS)
        return step.kind;
    if (step.kind == STEP_REMAINDER && step.right == RIGHT_LITERAL && whole_divisor(step.literal))
        return remainder_by_whole_code;
    if (step.kind == STEP_INT_OPERATOR && step.op == IDIVIDE && step.right == RIGHT_LITERAL &&
        VDouble::int_of(step.literal) != 0)
        return int_divide_by_literal_code;
    unsigned binary = step.kind == STEP_COMPARISON ? STEP_COMPARISON - STEP_MINUS + (step.op - NLT)
                                                   : step.kind - STEP_MINUS;
    return uint8_t(first_binary_code + binary * 3 + step.right);
}

// The literal number of a LIT_AT word, false for any other literal.
bool literal_number(const Value* literal, Plain_number& number) {
    if (!literal)
        return false;
    if (VInt::is(*literal)) {
        number = Plain_number::of_int(static_cast<const VInt*>(literal)->value());
        return true;
    }
    if (VDouble::is(*literal)) {
        number = Plain_number::of_double(static_cast<const VDouble*>(literal)->value());
        return true;
    }
    return false;
}

// The name a FETCH_READ_CTX reads, null when it is no text or is "caller"
// or "self" (the frame's own two names, never numbers).
const String* variable_name(const Value* literal) {
    const String* name = literal ? literal->to_string() : nullptr;
    if (!name)
        return nullptr;
    if (name_is(*name, "caller") || name_is(*name, "self"))
        return nullptr;
    return name;
}

// The longest numeric expression starting at word index first of code,
// null when there is none with an operator; a single variable read counts
// with lone_read (the whole code) or when STORE_FRAME_EXPR takes it.
Numeric_expression* scan_expression(const Compiled_code& code, size_t first, bool lone_read) {
    const Code_word* words = code.begin();
    size_t count = code.count();
    Numeric_step steps[64];
    uint32_t step_count = 0, depth = 0;
    // The end and step count of the longest prefix that leaves one number
    // and has an operator.
    size_t best_end = 0;
    uint32_t best_steps = 0;
    bool has_operator = false;
    size_t index = first;
    while (index < count && step_count < 64) {
        uint32_t op = words[index].op();
        Numeric_step step{step_kind(op), RIGHT_STACK, 0, op, Source_pos{0}, nullptr, 0.0, {}, -1};
        size_t width;
        if (op == LIT_AT) {
            Plain_number literal;
            if (index + 2 >= count)
                break;
            if (!literal_number(words[index + 2].literal, literal))
                break;
            step.literal = literal.as_double;
            step.position = words[index + 1].position();
            ++depth;
            width = 3;
        } else if (op == FETCH_READ_CTX) {
            if (index + 2 >= count)
                break;
            step.name = variable_name(words[index + 2].literal);
            if (!step.name)
                break;
            step.position = words[index + 1].position();
            ++depth;
            width = 3;
        } else if (is_unary_numeric(op)) {
            if (depth < 1)
                break;
            has_operator = true;
            width = 1;
        } else if (is_binary_numeric(op)) {
            if (depth < 2)
                break;
            --depth;
            has_operator = true;
            width = 1;
        } else {
            break;
        }
        if (depth > depth_limit)
            break;
        steps[step_count++] = step;
        index += width;
        // A lone read counts as a whole ($name), or when a frame variable
        // stores it: both take a copy of a number.
        bool stored = index < count && words[index].op() == STORE_FRAME_EXPR;
        if (depth == 1 && (has_operator || (step_count == 1 && op == FETCH_READ_CTX && (lone_read || stored)))) {
            best_end = index;
            best_steps = step_count;
        }
    }
    if (!best_steps)
        return nullptr;
    Numeric_expression* expression = new Numeric_expression();
    expression->lone_read = best_steps == 1;
    expression->result_kind = result_kind(steps[best_steps - 1].kind);
    expression->last_name = nullptr;
    for (uint32_t i = 0; i < best_steps; ++i) {
        if (steps[i].kind == STEP_READ)
            expression->last_name = steps[i].name;
        if (steps[i].kind == STEP_READ || steps[i].kind == STEP_LITERAL)
            expression->last_position = steps[i].position;
    }
    // A literal or a read right before a binary operator is its right
    // operand, and becomes part of its step.
    uint32_t merged = 0;
    for (uint32_t i = 0; i < best_steps; ++i) {
        Numeric_step& step = steps[i];
        if ((step.kind == STEP_LITERAL || step.kind == STEP_READ) && i + 1 < best_steps &&
            is_binary_numeric(steps[i + 1].op)) {
            Numeric_step& binary = steps[i + 1];
            binary.right = step.kind == STEP_LITERAL ? RIGHT_LITERAL : RIGHT_READ;
            binary.literal = step.literal;
            binary.position = step.position;
            binary.name = step.name;
            continue;
        }
        steps[merged++] = step;
    }
    best_steps = merged;
    for (uint32_t i = 0; i < best_steps; ++i)
        steps[i].code = step_code(steps[i]);
    expression->first = (uint32_t)first;
    expression->end = (uint32_t)best_end;
    expression->step_count = best_steps;
    // One step more, which ends the steps.
    expression->steps = safe_malloc_array<Numeric_step>(best_steps + 1);
    for (uint32_t i = 0; i < best_steps; ++i)
        expression->steps[i] = steps[i];
    expression->steps[best_steps] = Numeric_step{STEP_LITERAL, RIGHT_STACK, end_code, 0, Source_pos{0}, nullptr, 0.0, {}, -1};
    expression->store_name = nullptr;
    expression->store_position = Source_pos{0};
    expression->store_field = {};
    expression->store_object_field = {};
    expression->fields_method = nullptr;
    expression->fields_owner = nullptr;
    expression->store_hint = -1;
    if (best_end + 2 < count && words[best_end].op() == STORE_FRAME_EXPR) {
        const Value* literal = words[best_end + 2].literal;
        if (const String* name = literal ? literal->to_string() : nullptr) {
            expression->store_name = name;
            expression->store_position = words[best_end + 1].position();
            expression->end = (uint32_t)(best_end + 3);
        }
    }
    return expression;
}

// The number value holds when it is a VInt or a VDouble.
// The type names VInt::is and VDouble::is compare with, asked once.
const char* const int_type_name = VInt(0).type_name();
const char* const double_type_name = VDouble(0).type_name();

bool number_value(const Value& value, Plain_number& number) {
    // One question of the type for both tests.
    const char* type = value.type_name();
    if (type == int_type_name) {
        number = Plain_number::of_int(static_cast<const VInt&>(value).value());
        return true;
    }
    if (type == double_type_name) {
        number = Plain_number::of_double(static_cast<const VDouble&>(value).value());
        return true;
    }
    return false;
}

// What one run of an expression knows of where its variables are: whether
// every read was found as a static field for this frame's method and self
// (the expression says so), and whether every read so far was.
struct Variable_places {
    bool fields_known;
    bool all_fields;
};

Value* object_field_or_local(VMethodFrame& frame, const Numeric_step& step);

// The value a variable read of step finds without a lookup by name: the
// static field its cache holds, else the local at its hint (the lookup runs
// and sets the hint when the local is not there); null when neither.
[[gnu::always_inline]] inline Value* quick_variable(VMethodFrame& frame, const Numeric_step& step,
                                                   Variable_places& places) {
    if (places.fields_known)
        return step.field.pair->value;
    if (Accessor_pair* field = step.field.find(frame, *step.name))
        return field->value;
    places.all_fields = false;
    if (step.local_hint < 0)
        return object_field_or_local(frame, step);
    return frame.peek_local(*step.name, step.local_hint);
}

bool evaluate_closure(Request& request, const Compiled_code& code, Value* read_context, VMethodFrame* method_frame,
                      Plain_number& result);

// The number a value that is no number itself stands for: a code junction
// that evaluates to one without running code.
bool number_of_code(Request& request, Value& value, Plain_number& number) {
    Junction* junction = value.to_junction();
    // What Request::evaluate runs for a value read: only expressions passed
    // as code, alive, without a write context of their own.
    if (!junction || !junction->is_code() || junction->is_getter() || junction->write_context() ||
        junction->is_dead())
        return false;
    return evaluate_closure(request, *junction->code(), junction->read_context(), junction->method_frame(), number);
}

// Reads a variable as the executor's FETCH_READ_CTX does when the read
// context is a method frame: its local, else its self's element; a number
// or a code junction that evaluates to one without running code. value is
// what quick_variable found.
bool read_number(Request& request, VMethodFrame& frame, const Numeric_step& step, Value* value,
                 Plain_number& number) {
    if (!value)
        value = frame.self().read_element(*step.name);
    if (!value)
        return false;
    return number_value(*value, number) || number_of_code(request, *value, number);
}

// read_double for a variable that holds no number: read the whole way,
// with the trace name and position of the read set first, since that may
// raise.
[[gnu::noinline]] bool read_double_slowly(Request& request, VMethodFrame& frame, const Numeric_step& step,
                                          Value* value, double& result, const String*& name, Source_pos& position) {
    name = step.name;
    position = step.position;
    Plain_number number;
    // A value found is no number: read_double looked.
    if (!(value ? number_of_code(request, *value, number) : read_number(request, frame, step, value, number)))
        return false;
    result = number.as_double;
    return true;
}

// A variable read of an expression computed on doubles: a number held by
// the variable is taken at once, anything else read_double_slowly reads.
[[gnu::always_inline]] inline bool read_double(Request& request, VMethodFrame& frame, const Numeric_step& step,
                                               Variable_places& places, double& result, const String*& name,
                                               Source_pos& position) {
    // A static field knows the kind of its value.
    if (places.fields_known) {
        const Accessor_pair& field = *step.field.pair;
        if (field.value_kind == Accessor_pair::DOUBLE_VALUE) {
            result = static_cast<const VDouble*>(field.value)->value();
            return true;
        }
        if (field.value_kind == Accessor_pair::INT_VALUE) {
            result = static_cast<const VInt*>(field.value)->value();
            return true;
        }
    }
    Value* value = quick_variable(frame, step, places);
    if (value) {
        const char* type = value->type_name();
        if (type == double_type_name) {
            result = static_cast<const VDouble*>(value)->value();
            return true;
        }
        if (type == int_type_name) {
            result = static_cast<const VInt*>(value)->value();
            return true;
        }
    }
    return read_double_slowly(request, frame, step, value, result, name, position);
}

// Whether name is one of names.
bool among(const Array<const String*>* names, const String& name) {
    if (names)
        for (const String* declared : *names)
            if (CORD_cmp(declared->body(), name.body()) == 0)
                return true;
    return false;
}

// Whether no frame of method ever has a local of that name: frames take
// locals only from the declared names and $result, unless every variable
// is local.
bool never_local(const Method& method, const String& name) {
    return !method.all_locals && !name_is(name, "result") && !among(method.params, name) &&
           !among(method.locals, name) && !(method.rest_param && CORD_cmp(method.rest_param->body(), name.body()) == 0);
}

// A variable read of step not found at an inline place of the frame: a
// name never local to the method, read in a script object, is its own
// field when it has one; else the local, if any.
[[gnu::noinline]] Value* object_field_or_local(VMethodFrame& frame, const Numeric_step& step) {
    if (VObject::is(frame.self())) {
        Object_field_read& read = step.object_field;
        if (read.method != &frame.method())
            read = {&frame.method(), never_local(frame.method(), *step.name)};
        if (read.never_local)
            return static_cast<VObject&>(frame.self()).field(*step.name);
    }
    return frame.peek_local(*step.name, step.local_hint);
}

}  // namespace

[[gnu::noinline]] Accessor_pair* Field_cache::fill(VMethodFrame& frame, const String& name) {
    method = &frame.method();
    owner = &frame.self();
    pair = nullptr;
    // Self is a script class when it is a class (its own class) with a
    // property table.
    Value& self = frame.self();
    Property_table* properties =
        self.class_of() == &self ? static_cast<VStateless_class&>(self).property_table() : nullptr;
    if (!properties || !never_local(frame.method(), name))
        return nullptr;
    Accessor_pair* found = properties->get(name.chars());
    if (found && !found->has_accessor())
        pair = found;
    else
        method = nullptr;  // no field yet, or a property: ask again next time
    return pair;
}

[[gnu::noinline]] VObject* Object_field_cache::fill(VMethodFrame& frame, const String& name) {
    method = &frame.method();
    owner = &frame.self();
    epoch = VClass::properties_epoch();
    object = VObject::is(frame.self()) ? static_cast<VObject*>(&frame.self()) : nullptr;
    if (object) {
        Property_table* properties = object->object_class().property_table();
        if (!never_local(frame.method(), name) || !properties || properties->get(name.chars()))
            object = nullptr;
    }
    return object;
}

int Plain_number::double_to_int() const { return VDouble::int_of(as_double); }

Value& Plain_number::boxed() const {
    switch (kind) {
    case INT: return *new VInt(as_int);
    case DOUBLE: return *new VDouble(as_double);
    default: return VBool::get(as_int != 0);
    }
}

const Prepared_code* Prepared_code::prepare(const Compiled_code& code) {
    Prepared_code* prepared = new Prepared_code();
    const Code_word* words = code.begin();
    size_t count = code.count();
    size_t index = 0;
    // Where the leading numeric statements end so far.
    size_t leading_end = 0;
    prepared->values_only_ = true;
    while (index < count) {
        uint32_t op = words[index].op();
        if (op != LIT_AT && op != LIT && op != MAKE_CODE_CLOSURE && op != MAKE_EXPR_CLOSURE)
            prepared->values_only_ = false;
        if (op == ENTER_EXPR && index + 1 < count) {
            // A whole ($name) is prepared too, for the readers of closures.
            bool lone_read = index == 0 && count == 5 && words[4].op() == EMIT_EXPR;
            if (Numeric_expression* expression = scan_expression(code, index + 1, lone_read)) {
                if (!prepared->expressions_) {
                    prepared->expressions_ = safe_malloc_array<const Numeric_expression*>(count);
                    prepared->count_ = count;
                }
                prepared->expressions_[index + 1] = expression;
                if (index == 0 && !expression->store_name && expression->end + 1 == count &&
                    words[expression->end].op() == EMIT_EXPR)
                    prepared->whole_ = expression;
                // Statements so far from the first word, and this one next.
                if (expression->store_name && index == leading_end) {
                    if (!prepared->leading_)
                        prepared->leading_ = safe_malloc_array<const Numeric_expression*>(count / 4 + 1);
                    prepared->leading_[prepared->leading_count_++] = expression;
                    leading_end = expression->end;
                }
            }
        }
        Operand_kind kinds[5];
        index += 1 + operation_operands(op, kinds);
    }
    if (prepared->values_only_)
        prepared->in_place_ = in_place_parameters_of(code);
    return prepared;
}

// The evaluator jumps from step to step by each step's code (see
// step_code): a binary operator's three forms each have a label of their
// own, so a step costs one jump.
bool run_numeric_expression(Request& request, const Numeric_expression& expression, VMethodFrame& frame,
                            Plain_number& result, const String*& name, Source_pos& position) {
    const Numeric_step* step = expression.steps;
    if (expression.lone_read) {
        name = step->name;
        position = step->position;
        Variable_places places{false, false};
        if (!read_number(request, frame, *step, quick_variable(frame, *step, places), result))
            return false;
        return prepared_guards_hold();
    }
#define ZV_BINARY_LABELS(label) &&label##_stack, &&label##_literal, &&label##_read
    static const void* const targets[] = {
        &&literal, &&read, &&negate, &&bitnot, &&lnot,
        ZV_BINARY_LABELS(minus), ZV_BINARY_LABELS(plus), ZV_BINARY_LABELS(times), ZV_BINARY_LABELS(divide),
        ZV_BINARY_LABELS(remainder), ZV_BINARY_LABELS(int_operator), ZV_BINARY_LABELS(lxor),
        ZV_BINARY_LABELS(less), ZV_BINARY_LABELS(greater), ZV_BINARY_LABELS(less_or_equal),
        ZV_BINARY_LABELS(greater_or_equal), ZV_BINARY_LABELS(equal), ZV_BINARY_LABELS(not_equal),
        &&remainder_by_whole, &&int_divide_by_literal, &&done};
#undef ZV_BINARY_LABELS
    // Once a run found every variable as a static field of this method and
    // self, later runs take the fields their steps hold at once; a run
    // that looks them up drops that until it has found them all again.
    Variable_places places{expression.fields_method == &frame.method() && expression.fields_owner == &frame.self(),
                           true};
    if (!places.fields_known)
        expression.fields_method = nullptr;
    // One slot below the stack, so that the top is addressable when empty.
    double slots[depth_limit + 1];
    double* top = slots + 1;
    static_assert(sizeof(targets) / sizeof(targets[0]) == end_code + 1, "a label for every step code");
#define ZV_NEXT()                  \
    do {                           \
        ++step;                    \
        goto* targets[step->code]; \
    } while (0)
// The three forms of a binary operator: compute sets left from left and
// right, or returns false when a guard fails.
#define ZV_BINARY(label, compute)                                                          \
    label##_stack : {                                                                      \
        double right = *--top;                                                             \
        double& left = top[-1];                                                            \
        compute;                                                                           \
        ZV_NEXT();                                                                         \
    }                                                                                      \
    label##_literal : {                                                                    \
        double right = step->literal;                                                      \
        double& left = top[-1];                                                            \
        compute;                                                                           \
        ZV_NEXT();                                                                         \
    }                                                                                      \
    label##_read : {                                                                       \
        double right;                                                                      \
        if (!read_double(request, frame, *step, places, right, name, position))            \
            return false;                                                                  \
        double& left = top[-1];                                                            \
        compute;                                                                           \
        ZV_NEXT();                                                                         \
    }
    goto* targets[step->code];
literal:
    *top++ = step->literal;
    ZV_NEXT();
read:
    if (!read_double(request, frame, *step, places, *top, name, position))
        return false;
    ++top;
    ZV_NEXT();
negate:
    top[-1] = -top[-1];
    ZV_NEXT();
bitnot:
    top[-1] = (double)~VDouble::int_of(top[-1]);
    ZV_NEXT();
lnot:
    top[-1] = top[-1] == 0;
    ZV_NEXT();
    ZV_BINARY(minus, left = left - right)
    ZV_BINARY(plus, left = left + right)
    ZV_BINARY(times, left = left * right)
    // Division and remainder by zero: the generic operator raises
    // "number.zerodivision".
    ZV_BINARY(divide, if (right == 0) return false; left = left / right)
    ZV_BINARY(remainder, if (right == 0) return false; left = remainder_of(left, right))
    ZV_BINARY(int_operator, int r = VDouble::int_of(right); if (step->op == IDIVIDE && r == 0) return false;
              left = int_value(Operation(step->op), VDouble::int_of(left), r))
    ZV_BINARY(lxor, left = (left != 0) != (right != 0))
    ZV_BINARY(less, left = left < right)
    ZV_BINARY(greater, left = left > right)
    ZV_BINARY(less_or_equal, left = left <= right)
    ZV_BINARY(greater_or_equal, left = left >= right)
    ZV_BINARY(equal, left = left == right)
    ZV_BINARY(not_equal, left = left != right)
remainder_by_whole:
    top[-1] = remainder_by_whole_number(top[-1], step->literal);
    ZV_NEXT();
int_divide_by_literal:
    top[-1] = int_quotient(VDouble::int_of(top[-1]), VDouble::int_of(step->literal));
    ZV_NEXT();
#undef ZV_BINARY
#undef ZV_NEXT
done:
    if (!places.fields_known && places.all_fields) {
        expression.fields_method = &frame.method();
        expression.fields_owner = &frame.self();
    }
    double value = slots[1];
    switch (expression.result_kind) {
    case Plain_number::INT: result = Plain_number::of_int((int32_t)value); break;
    case Plain_number::BOOL: result = Plain_number::of_bool(value != 0); break;
    default: result = Plain_number::of_double(value); break;
    }
    return prepared_guards_hold();
}

namespace {

// A prepared ($name) read as Request::evaluate would copy it, when frame
// holds a number under name in a local or a static field: a read that
// cannot fail, so it needs no trace entry and leaves the nesting count as
// it was; the frame is left as give_up_if_lent leaves it. A name not found
// as a local last time is asked as a field first.
[[gnu::always_inline]] inline bool read_without_run(VMethodFrame& frame, const Numeric_step& read,
                                                    Plain_number& result) {
    Accessor_pair* field = read.local_hint < 0 ? read.field.find(frame, *read.name) : nullptr;
    if (field)
        return field->value && number_value(*field->value, result);
    Value* local = frame.peek_local(*read.name, read.local_hint);
    if (!local || !number_value(*local, result))
        return false;
    frame.give_up_if_lent(*local);
    return true;
}

// evaluate_prepared_closure past its quick case; expression is the code's
// whole expression, null when it has none.
[[gnu::noinline]] bool evaluate_closure_slowly(Request& request, const Compiled_code& code,
                                               const Numeric_expression* expression, Value* read_context,
                                               VMethodFrame* method_frame, Plain_number& result) {
    if (!expression) {
        // A ($name) of a number local: the number, as Request::evaluate's
        // copy, which leaves the frame as give_up_if_lent does.
        Value* number = lone_read_number(code, read_context);
        if (!number)
            return false;
        static_cast<VMethodFrame&>(*read_context).give_up_if_lent(*number);
        number_value(*number, result);
        return prepared_guards_hold();
    }
    if (read_context != static_cast<Value*>(method_frame) && !VMethodFrame::is(*read_context))
        return false;
    VMethodFrame& frame = static_cast<VMethodFrame&>(*read_context);
    // The same for a prepared ($name) over a frame other than the
    // closure's (evaluate_closure has tried its own frame).
    if (expression->lone_read && read_context != static_cast<Value*>(method_frame) &&
        read_without_run(frame, expression->steps[0], result))
        return prepared_guards_hold();
    // The nested run Request::evaluate would count, with its own trace
    // entry when a read raises.
    request.enter_nested_run();
    const String* name = nullptr;
    Source_pos position{0};
    bool held;
    try {
        held = run_numeric_expression(request, *expression, frame, result, name, position);
    } catch (const Exception&) {
        if (name)
            request.trace().push(name, position);
        throw;
    }
    request.leave_nested_run();
    return held;
}

// evaluate_prepared_closure, with the case of a prepared ($name) of a
// number local of the closure's own frame taken here.
[[gnu::always_inline]] inline bool evaluate_closure(Request& request, const Compiled_code& code, Value* read_context,
                                                    VMethodFrame* method_frame, Plain_number& result) {
    if (!read_context || request.call_nesting() == 999)
        return false;
    // Each evaluation is a run of the code, which prepares it on the second.
    const Prepared_code* prepared = prepared_for_run(code);
    const Numeric_expression* expression = prepared ? prepared->whole_expression() : nullptr;
    if (expression && expression->lone_read && read_context == static_cast<Value*>(method_frame) &&
        read_without_run(*method_frame, expression->steps[0], result))
        return prepared_guards_hold();
    return evaluate_closure_slowly(request, code, expression, read_context, method_frame, result);
}

}  // namespace

bool evaluate_prepared_closure(Request& request, const Compiled_code& code, Value* read_context,
                               VMethodFrame* method_frame, Plain_number& result) {
    return evaluate_closure(request, code, read_context, method_frame, result);
}
