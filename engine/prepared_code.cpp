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
        Numeric_step step{step_kind(op), false, op, Source_pos{0}, nullptr, Plain_number::of_int(0), {}, -1};
        size_t width;
        if (op == LIT_AT) {
            if (index + 2 >= count)
                break;
            if (!literal_number(words[index + 2].literal, step.literal))
                break;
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
    // A literal right before a binary operator becomes its right operand.
    uint32_t merged = 0;
    for (uint32_t i = 0; i < best_steps; ++i) {
        if (steps[i].kind == STEP_LITERAL && i + 1 < best_steps && is_binary_numeric(steps[i + 1].op)) {
            steps[i + 1].literal_right = true;
            steps[i + 1].literal = steps[i].literal;
            steps[i + 1].position = steps[i].position;
            continue;
        }
        steps[merged++] = steps[i];
    }
    best_steps = merged;
    Numeric_expression* expression = new Numeric_expression();
    expression->first = (uint32_t)first;
    expression->end = (uint32_t)best_end;
    expression->step_count = best_steps;
    expression->steps = safe_malloc_array<Numeric_step>(best_steps);
    for (uint32_t i = 0; i < best_steps; ++i)
        expression->steps[i] = steps[i];
    expression->store_name = nullptr;
    expression->store_position = Source_pos{0};
    expression->store_field = {};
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

// Reads a variable as the executor's FETCH_READ_CTX does when the read
// context is a method frame: its local, else its self's element; a number
// or a code junction that evaluates to one without running code.
bool read_number(Request& request, VMethodFrame& frame, const Numeric_step& step, Plain_number& number) {
    const String& name = *step.name;
    Value* value;
    if (Accessor_pair* field = step.field.find(frame, name)) {
        value = field->value;
    } else {
        value = frame.peek_local(name, step.local_hint);
        if (!value)
            value = frame.self().read_element(name);
    }
    if (!value)
        return false;
    if (number_value(*value, number))
        return true;
    Junction* junction = value->to_junction();
    // What Request::evaluate runs for a value read: only expressions passed
    // as code, alive, without a write context of their own.
    if (!junction || !junction->is_code() || junction->is_getter() || junction->write_context() ||
        junction->is_dead())
        return false;
    return evaluate_prepared_closure(request, *junction->code(), junction->read_context(), junction->method_frame(),
                                     number);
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

}  // namespace

[[gnu::noinline]] Accessor_pair* Field_cache::fill(VMethodFrame& frame, const String& name) {
    method = &frame.method();
    owner = &frame.self();
    pair = nullptr;
    VClass* self_class = dynamic_cast<VClass*>(&frame.self());
    ruled_out = !self_class || !never_local(frame.method(), name);
    if (ruled_out)
        return nullptr;
    Accessor_pair* found = self_class->property_table()->get(name.chars());
    if (found && !found->has_accessor())
        pair = found;
    return pair;
}

int Plain_number::double_to_int() const { return VDouble(as_double).to_int(); }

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
                if (index == 0 && expression->store_name && expression->end == count)
                    prepared->statement_ = expression;
            }
        }
        Operand_kind kinds[5];
        index += 1 + operation_operands(op, kinds);
    }
    if (prepared->values_only_)
        prepared->in_place_ = in_place_parameters_of(code);
    return prepared;
}

bool run_numeric_expression(Request& request, const Numeric_expression& expression, VMethodFrame& frame,
                            Plain_number& result, const String*& name, Source_pos& position) {
    // One slot below the stack, so that the top is addressable when empty.
    Plain_number slots[depth_limit + 1];
    Plain_number* stack = slots + 1;
    int top = 0;
    const Numeric_step* step = expression.steps;
    const Numeric_step* end = step + expression.step_count;
    for (; step < end; ++step) {
        Plain_number& x = stack[top - 1];
        switch (step->kind) {
        case STEP_LITERAL:
            position = step->position;
            stack[top++] = step->literal;
            continue;
        case STEP_READ:
            position = step->position;
            name = step->name;
            if (!read_number(request, frame, *step, stack[top]))
                return false;
            ++top;
            continue;
        case STEP_NEGATE:
            x = Plain_number::of_double(-x.to_double());
            continue;
        case STEP_BITNOT:
            x = Plain_number::of_double((double)~x.to_int());
            continue;
        case STEP_LNOT:
            x = Plain_number::of_bool(!x.to_bool());
            continue;
        default:
            break;
        }
        // The right operand: the literal merged into the step, else the top.
        const Plain_number* operand = &step->literal;
        if (step->literal_right)
            position = step->position;
        else
            operand = &stack[--top];
        const Plain_number& right = *operand;
        Plain_number& left = stack[top - 1];
        switch (step->kind) {
        case STEP_MINUS:
            left = Plain_number::of_double(double_value(MINUS, left.to_double(), right.to_double()));
            continue;
        case STEP_PLUS:
            left = Plain_number::of_double(double_value(PLUS, left.to_double(), right.to_double()));
            continue;
        case STEP_TIMES:
            left = Plain_number::of_double(double_value(TIMES, left.to_double(), right.to_double()));
            continue;
        case STEP_DIVIDE:
        case STEP_REMAINDER:
            // The generic operator raises "number.zerodivision".
            if (right.to_double() == 0)
                return false;
            left = Plain_number::of_double(
                double_value(step->kind == STEP_DIVIDE ? DIVIDE : REMAINDER, left.to_double(), right.to_double()));
            continue;
        case STEP_INT_OPERATOR: {
            int r = right.to_int();
            if (step->op == IDIVIDE && r == 0)
                return false;
            left = Plain_number::of_int(int_value(Operation(step->op), left.to_int(), r));
            continue;
        }
        case STEP_LXOR:
            left = Plain_number::of_bool(left.to_bool() != right.to_bool());
            continue;
        default:
            left = Plain_number::of_bool(number_comparison(Operation(step->op), left.to_double(), right.to_double()));
            continue;
        }
    }
    result = stack[0];
    return prepared_guards_hold();
}

bool evaluate_prepared_closure(Request& request, const Compiled_code& code, Value* read_context,
                               VMethodFrame* method_frame, Plain_number& result) {
    if (!read_context || request.call_nesting() == 999)
        return false;
    // Each evaluation is a run of the code, which prepares it on the second.
    const Prepared_code* prepared = prepared_for_run(code);
    const Numeric_expression* expression = prepared ? prepared->whole_expression() : nullptr;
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
    // The same for a prepared ($name): a read of a local cannot fail, so it
    // needs no trace entry and leaves the nesting count as it was.
    if (expression->step_count == 1 && expression->steps[0].kind == STEP_READ)
        if (Value* local = frame.peek_local(*expression->steps[0].name, expression->steps[0].local_hint))
            if (number_value(*local, result)) {
                frame.give_up_if_lent(*local);
                return prepared_guards_hold();
            }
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
