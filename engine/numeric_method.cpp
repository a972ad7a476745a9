// Numeric methods: the making of a method's numeric form from its words,
// and the evaluator that runs a call tree of such methods on plain numbers.
#include "engine/numeric_method.h"

#include <cstdlib>

#include "core/string.h"
#include "core/vdouble.h"
#include "core/vint.h"
#include "engine/accessor.h"
#include "engine/compiled_code.h"
#include "engine/junction.h"
#include "engine/loop_body.h"
#include "engine/main_operators.h"
#include "engine/method_frame.h"
#include "engine/number_operators.h"
#include "engine/parameter_values.h"
#include "engine/request.h"
#include "engine/stateless_class.h"

namespace {

// A method with more variables, or an expression deeper than this, is not
// numeric.
const int slot_limit = 32;
const int stack_limit = 16;
const uint32_t step_limit = 4096;
// Making a form makes those of the methods it calls: so deep at most.
const int making_depth_limit = 32;
int making_depth = 0;
// The recursion guard lets a run reach this count; a numeric run stops a
// little before any of its estimates would reach it.
const int guard_count_limit = 999 - 2;

// A number of a numeric run: a value with the kind the general operators
// would give it (an int, a double or a bool, as Plain_number has them), or
// a variable not set.
enum Number_kind : uint8_t {
    KIND_INT = Plain_number::INT,
    KIND_DOUBLE = Plain_number::DOUBLE,
    KIND_BOOL = Plain_number::BOOL,
    KIND_UNSET
};
struct Number {
    double value;
    Number_kind kind;
};

// What a step does. The binary operators come each in two forms: the right
// operand on the stack, or a literal of the step.
enum Step_code : uint8_t {
    S_LITERAL,
    S_LOCAL,
    S_NEGATE,
    S_BITNOT,
    S_LNOT,
    S_STORE,
    S_JUMP_UNLESS,
    S_JUMP,
    S_CALL,
    S_RETURN,
    S_WHILE_ROUND,
    S_FOR_START,
    S_FOR_NEXT,
    S_FIRST_BINARY
};

// The numeric binary operators, in the order of their step codes.
const uint32_t binary_operators[] = {MINUS, PLUS,   TIMES,  DIVIDE, REMAINDER, IDIVIDE, LSHIFT,
                                     RSHIFT, BITAND, BITOR, BITXOR, LXOR,      NLT,     NGT,
                                     NLE,   NGE,    NEQ,    NNE};
const int binary_count = sizeof(binary_operators) / sizeof(binary_operators[0]);

int binary_index(uint32_t op) {
    for (int i = 0; i < binary_count; ++i)
        if (binary_operators[i] == op)
            return i;
    return -1;
}

struct Method_step {
    uint8_t code;
    // S_LOCAL, S_STORE: the variable's slot; S_LITERAL: the literal's
    // kind; S_CALL: the argument count.
    uint8_t slot;
    // S_CALL: the nested runs around the call in its method's body (the
    // operators' bodies, and a condition's own run). S_WHILE_ROUND: the
    // slot counting the loop's rounds; S_FOR_START, S_FOR_NEXT: the first
    // of the two slots holding the loop's last round and its last bound.
    uint8_t nesting;
    // S_CALL: what the arguments read: 0 literals only, 1 variables that
    // are no parameters, 2 a parameter, whose reads are one run more than
    // the caller's.
    uint8_t chain;
    // S_JUMP_UNLESS, S_JUMP: the step to go on at.
    uint32_t target;
    // S_LITERAL, and binary operators with a literal right operand.
    double literal;
    // S_CALL: the method called.
    Method* callee;
};

}  // namespace

struct Numeric_method : public ZV_Allocated {
    Method* method;
    uint64_t epoch;
    // False for a method that is not numeric under this epoch, and while
    // the form is being made.
    bool usable;
    bool making;
    uint8_t slot_count;
    uint8_t param_count;
    uint8_t result_slot;
    // The most nested runs the general executor makes inside one call of
    // the method above its body's own, not counting the reads of (...)
    // parameters (a condition is one).
    uint8_t max_nesting;
    Method_step* steps;
};

namespace {

// Whether op is a numeric unary or binary operator.
bool is_unary(uint32_t op) { return op == NEGATE || op == BITNOT || op == LNOT; }

// The number value holds when it is a VInt or a VDouble (a literal word,
// a variable), false for anything else.
bool number_of(const Value* value, Number& number) {
    if (!value)
        return false;
    if (VInt::is(*value)) {
        number = {double(static_cast<const VInt*>(value)->value()), KIND_INT};
        return true;
    }
    if (VDouble::is(*value)) {
        number = {static_cast<const VDouble*>(value)->value(), KIND_DOUBLE};
        return true;
    }
    return false;
}

// The arithmetic of the general operators on plain numbers, with their
// result kinds; false where the general operator raises (a division by
// zero).
[[gnu::always_inline]] inline bool unary_value(uint32_t op, Number& number) {
    switch (op) {
    case NEGATE: number = {-number.value, KIND_DOUBLE}; return true;
    case BITNOT: number = {double(~VDouble::int_of(number.value)), KIND_DOUBLE}; return true;
    default: number = {double(number.value == 0), KIND_BOOL}; return true;
    }
}

[[gnu::always_inline]] inline bool binary_value(uint32_t op, double left, double right, Number& result) {
    switch (op) {
    case MINUS: result = {left - right, KIND_DOUBLE}; return true;
    case PLUS: result = {left + right, KIND_DOUBLE}; return true;
    case TIMES: result = {left * right, KIND_DOUBLE}; return true;
    case DIVIDE:
        if (right == 0)
            return false;
        result = {left / right, KIND_DOUBLE};
        return true;
    case REMAINDER:
        if (right == 0)
            return false;
        result = {remainder_of(left, right), KIND_DOUBLE};
        return true;
    case LXOR: result = {double((left != 0) != (right != 0)), KIND_BOOL}; return true;
    case NLT:
    case NGT:
    case NLE:
    case NGE:
    case NEQ:
    case NNE: result = {double(number_comparison(Operation(op), left, right)), KIND_BOOL}; return true;
    default: {
        int r = VDouble::int_of(right);
        if (op == IDIVIDE && r == 0)
            return false;
        result = {double(int_value(Operation(op), VDouble::int_of(left), r)), KIND_INT};
        return true;
    }
    }
}

// The words of a closure's code between its ENTER_EXPR and its closing
// EMIT_EXPR, false when it has another shape.
bool expression_words(const Compiled_code& code, const Code_word*& first, const Code_word*& end) {
    if (code.count() < 3 || code.begin()->op() != ENTER_EXPR || code.end()[-1].op() != EMIT_EXPR)
        return false;
    first = code.begin() + 1;
    end = code.end() - 1;
    return true;
}

int name_count(const Array<const String*>* names) { return names ? int(names->count()) : 0; }

// Makes the numeric form of one method from its words.
class Numeric_compiler {
public:
    Numeric_compiler(Numeric_method& form, VStateless_class& main_class) : form_(form), main_(main_class) {}

    bool compile();

private:
    Numeric_method& form_;
    VStateless_class& main_;
    const String* names_[slot_limit];
    int name_total_ = 0;
    Array<Method_step> steps_;
    uint32_t count_ = 0;
    int max_nesting_ = 0;

    bool add(const Method_step& step) {
        if (count_ == step_limit)
            return false;
        steps_.push(step);
        ++count_;
        return true;
    }
    bool add_name(const String* name);
    int slot_of(const String& name) const;
    bool block(const Compiled_code& code, int nesting);
    bool if_operator(const Compiled_code& parameters, int nesting);
    bool while_operator(const Compiled_code& parameters, int nesting);
    bool for_operator(const Compiled_code& parameters, int nesting);
    bool loop_bound(const Parameter_value& bound, int nesting, int stacked);
    int loop_slot();
    bool expression(const Code_word*& word, const Code_word* end, int nesting, bool calls, int* reads,
                    int stacked = 0);
    bool call(const String& name, const Compiled_code* parameters, int nesting, int stacked);
};

bool Numeric_compiler::add_name(const String* name) {
    if (name_total_ == slot_limit || name_is(*name, "result") || name_is(*name, "caller") || name_is(*name, "self") ||
        slot_of(*name) >= 0)
        return false;
    names_[name_total_++] = name;
    return true;
}

int Numeric_compiler::slot_of(const String& name) const {
    for (int i = 0; i < name_total_; ++i)
        if (names_[i] && CORD_cmp(names_[i]->body(), name.body()) == 0)
            return i;
    return -1;
}

bool Numeric_compiler::compile() {
    const Method& method = *form_.method;
    if (method.native || !method.code || method.rest_param || method.all_locals || method.call_type != Method::CT_ANY)
        return false;
    for (int i = 0; i < name_count(method.params); ++i)
        if (!add_name(method.params->get(i)))
            return false;
    form_.param_count = uint8_t(name_total_);
    for (int i = 0; i < name_count(method.locals); ++i)
        if (!add_name(method.locals->get(i)))
            return false;
    if (name_total_ == slot_limit)
        return false;
    form_.result_slot = uint8_t(name_total_);
    names_[name_total_++] = nullptr;
    if (!block(*method.code, 0) || !add({S_RETURN, 0, 0, 0, 0, 0.0, nullptr}))
        return false;
    // The declared names, $result, then the loops' own slots.
    form_.slot_count = uint8_t(name_total_);
    form_.max_nesting = uint8_t(max_nesting_);
    form_.steps = safe_malloc_array<Method_step>(count_);
    for (uint32_t i = 0; i < count_; ++i)
        form_.steps[i] = steps_[i];
    return true;
}

// A body: literal text, numeric statements, ^if, ^while and ^for, inside
// nesting runs of the operators' bodies around it.
bool Numeric_compiler::block(const Compiled_code& code, int nesting) {
    if (nesting > 64)
        return false;
    const Code_word* word = code.begin();
    const Code_word* end = code.end();
    while (word < end) {
        uint32_t op = word->op();
        if (op == EMIT_TEXT && end - word >= 3) {
            word += 3;
        } else if (op == ENTER_EXPR) {
            ++word;
            if (nesting > max_nesting_)
                max_nesting_ = nesting;
            if (!expression(word, end, nesting, true, nullptr) || end - word < 3 || word->op() != STORE_FRAME_EXPR)
                return false;
            const String* name = word[2].literal ? word[2].literal->to_string() : nullptr;
            int slot = !name ? -1 : name_is(*name, "result") ? form_.result_slot : slot_of(*name);
            if (slot < 0 || !add({S_STORE, uint8_t(slot), 0, 0, 0, 0.0, nullptr}))
                return false;
            word += 3;
        } else if (op == MAIN_METHOD_REF && end - word >= 5 && word[3].op() == INVOKE_EMIT) {
            const String* name = word[2].literal ? word[2].literal->to_string() : nullptr;
            Method* found = name ? main_.get_method(*name) : nullptr;
            const Compiled_code* parameters = word[4].code;
            if (!found || !parameters)
                return false;
            bool made = found->native == main_if      ? if_operator(*parameters, nesting)
                        : found->native == main_while ? while_operator(*parameters, nesting)
                        : found->native == main_for   ? for_operator(*parameters, nesting)
                                                      : false;
            if (!made)
                return false;
            word += 5;
        } else {
            return false;
        }
    }
    return true;
}

// ^if(condition){body}(condition){body}...{else}, each condition one
// nested run and each body another, as the operator runs them.
bool Numeric_compiler::if_operator(const Compiled_code& parameters, int nesting) {
    Parameter_values counted(parameters);
    int count = 0;
    for (Parameter_value value; counted.next(value);)
        ++count;
    if (!counted.at_end() || count < 2)
        return false;
    // The S_JUMP after each body but the last, each to the end, chained
    // through their targets until the end is known.
    uint32_t exits = ~0u;
    Parameter_values values(parameters);
    for (int i = 0; i < count; i += 2) {
        Parameter_value condition, body;
        values.next(condition);
        if (i + 1 == count) {
            if (condition.op != MAKE_CODE_CLOSURE || !block(*condition.code, nesting + 1))
                return false;
            break;
        }
        values.next(body);
        const Code_word* first;
        const Code_word* last;
        if (condition.op != MAKE_EXPR_CLOSURE || body.op != MAKE_CODE_CLOSURE ||
            !expression_words(*condition.code, first, last))
            return false;
        if (nesting + 1 > max_nesting_)
            max_nesting_ = nesting + 1;
        if (!expression(first, last, nesting + 1, true, nullptr) || first != last)
            return false;
        uint32_t test = count_;
        if (!add({S_JUMP_UNLESS, 0, 0, 0, 0, 0.0, nullptr}) || !block(*body.code, nesting + 1))
            return false;
        if (i + 2 < count) {
            uint32_t exit = count_;
            if (!add({S_JUMP, 0, 0, 0, exits, 0.0, nullptr}))
                return false;
            exits = exit;
        }
        steps_[test].target = count_;
    }
    while (exits != ~0u) {
        uint32_t next = steps_[exits].target;
        steps_[exits].target = count_;
        exits = next;
    }
    return true;
}

// A slot of a loop's own, named by nothing.
int Numeric_compiler::loop_slot() {
    if (name_total_ == slot_limit)
        return -1;
    names_[name_total_] = nullptr;
    return name_total_++;
}

// ^while(condition){body}: the condition and the body are each one nested
// run, and the 19,999th round that does not break fails the loop (the
// general run then raises it).
bool Numeric_compiler::while_operator(const Compiled_code& parameters, int nesting) {
    Parameter_values values(parameters);
    Parameter_value condition, body, more;
    const Code_word* first;
    const Code_word* last;
    if (!values.next(condition) || !values.next(body) || values.next(more) || !values.at_end() ||
        condition.op != MAKE_EXPR_CLOSURE || body.op != MAKE_CODE_CLOSURE ||
        !expression_words(*condition.code, first, last))
        return false;
    int rounds = loop_slot();
    if (rounds < 0 || !add({S_LITERAL, uint8_t(KIND_INT), 0, 0, 0, 1.0, nullptr}) ||
        !add({S_STORE, uint8_t(rounds), 0, 0, 0, 0.0, nullptr}))
        return false;
    if (nesting + 1 > max_nesting_)
        max_nesting_ = nesting + 1;
    uint32_t top = count_;
    if (!expression(first, last, nesting + 1, true, nullptr) || first != last)
        return false;
    uint32_t test = count_;
    if (!add({S_JUMP_UNLESS, 0, 0, 0, 0, 0.0, nullptr}) || !block(*body.code, nesting + 1) ||
        !add({S_WHILE_ROUND, 0, uint8_t(rounds), 0, 0, 0.0, nullptr}) || !add({S_JUMP, 0, 0, 0, top, 0.0, nullptr}))
        return false;
    steps_[test].target = count_;
    return true;
}

// A bound of ^for: a number literal, or a (...) expression evaluated as
// one nested run; left on the stack above stacked numbers.
bool Numeric_compiler::loop_bound(const Parameter_value& bound, int nesting, int stacked) {
    Number number;
    if (bound.op == LIT_AT)
        return number_of(bound.literal, number) && stacked < stack_limit &&
               add({S_LITERAL, uint8_t(number.kind), 0, 0, 0, number.value, nullptr});
    const Code_word* first;
    const Code_word* last;
    if (bound.op != MAKE_EXPR_CLOSURE || !expression_words(*bound.code, first, last))
        return false;
    if (nesting + 1 > max_nesting_)
        max_nesting_ = nesting + 1;
    return expression(first, last, nesting + 1, true, nullptr, stacked) && first == last;
}

// ^for[name](from;to){body} with name a variable of the method: the bounds
// as ints, the range rule, the counter an int set to 0 before the rounds
// and to each of from..to in turn, the body one nested run a round. A body
// that stores into the counter is left to the general run, where the
// operator's own int and the stored value part.
bool Numeric_compiler::for_operator(const Compiled_code& parameters, int nesting) {
    Parameter_values values(parameters);
    Parameter_value name, from, to, body, more;
    if (!values.next(name) || !values.next(from) || !values.next(to) || !values.next(body) || values.next(more) ||
        !values.at_end() || name.op != LIT_AT || body.op != MAKE_CODE_CLOSURE)
        return false;
    const String* counter_name = name.literal && name.literal->holds_string() ? name.literal->to_string() : nullptr;
    int counter = counter_name ? slot_of(*counter_name) : -1;
    if (counter < 0 || !loop_bound(from, nesting, 0) || !loop_bound(to, nesting, 1))
        return false;
    int round = loop_slot();
    if (round < 0 || loop_slot() < 0 ||
        !add({S_FOR_START, uint8_t(counter), uint8_t(round), 0, 0, 0.0, nullptr}))
        return false;
    uint32_t next = count_;
    if (!add({S_FOR_NEXT, uint8_t(counter), uint8_t(round), 0, 0, 0.0, nullptr}))
        return false;
    uint32_t body_start = count_;
    if (!block(*body.code, nesting + 1))
        return false;
    for (uint32_t i = body_start; i < count_; ++i)
        if ((steps_[i].code == S_STORE || steps_[i].code == S_FOR_START) && steps_[i].slot == counter)
            return false;
    if (!add({S_JUMP, 0, 0, 0, next, 0.0, nullptr}))
        return false;
    steps_[next].target = count_;
    return true;
}

// The steps of the expression at word, up to the first word that is no
// part of one (left at word): it must leave one number, above the stacked
// numbers already on the stack, which it never holds more than
// stack_limit of. Calls are taken when calls is set; reads, when given,
// tells what the variables read were (see Method_step::chain).
bool Numeric_compiler::expression(const Code_word*& word, const Code_word* end, int nesting, bool calls, int* reads,
                                  int stacked) {
    int depth = stacked;
    uint32_t first_step = count_;
    while (word < end) {
        uint32_t op = word->op();
        if (op == LIT_AT && end - word >= 3) {
            Number number;
            if (!number_of(word[2].literal, number) ||
                !add({S_LITERAL, uint8_t(number.kind), 0, 0, 0, number.value, nullptr}))
                return false;
            word += 3;
            ++depth;
        } else if (op == FETCH_READ_CTX && end - word >= 3) {
            const String* name = word[2].literal ? word[2].literal->to_string() : nullptr;
            int slot = !name ? -1 : name_is(*name, "result") ? form_.result_slot : slot_of(*name);
            if (slot < 0 || !add({S_LOCAL, uint8_t(slot), 0, 0, 0, 0.0, nullptr}))
                return false;
            if (reads)
                *reads = slot < form_.param_count ? 2 : *reads > 1 ? *reads : 1;
            word += 3;
            ++depth;
        } else if (is_unary(op)) {
            if (depth < stacked + 1 || !add({uint8_t(op == NEGATE ? S_NEGATE : op == BITNOT ? S_BITNOT : S_LNOT), 0, 0, 0, 0,
                                   0.0, nullptr}))
                return false;
            ++word;
        } else if (binary_index(op) >= 0) {
            if (depth < stacked + 2)
                return false;
            --depth;
            uint8_t code = uint8_t(S_FIRST_BINARY + 2 * binary_index(op));
            // A literal right before the operator is its right operand.
            if (count_ > first_step && steps_[count_ - 1].code == S_LITERAL) {
                steps_[count_ - 1].code = uint8_t(code + 1);
            } else if (!add({code, 0, 0, 0, 0, 0.0, nullptr})) {
                return false;
            }
            ++word;
        } else if (op == MAIN_METHOD_REF && calls && end - word >= 5 && word[3].op() == INVOKE) {
            const String* name = word[2].literal ? word[2].literal->to_string() : nullptr;
            if (!name || !call(*name, word[4].code, nesting, depth))
                return false;
            word += 5;
            ++depth;
        } else {
            break;
        }
        if (depth > stack_limit)
            return false;
    }
    return depth == stacked + 1;
}

Numeric_method* numeric_form_of(Method& method, VStateless_class& main_class);

// A call of MAIN's method name with parameters, each a number literal or a
// (...) expression over the caller's variables, pushed above stacked
// numbers.
bool Numeric_compiler::call(const String& name, const Compiled_code* parameters, int nesting, int stacked) {
    Method* callee = main_.get_method(name);
    if (!callee || callee->native || callee->rest_param || callee->call_type != Method::CT_ANY)
        return false;
    int arguments = 0;
    int chain = 0;
    if (parameters) {
        Parameter_values values(*parameters);
        Parameter_value value;
        while (values.next(value)) {
            Number number;
            if (value.op == LIT_AT && number_of(value.literal, number)) {
                if (stacked + arguments >= stack_limit ||
                    !add({S_LITERAL, uint8_t(number.kind), 0, 0, 0, number.value, nullptr}))
                    return false;
            } else {
                const Code_word* first;
                const Code_word* last;
                if (value.op != MAKE_EXPR_CLOSURE || !expression_words(*value.code, first, last))
                    return false;
                int reads = 1;
                if (!expression(first, last, nesting, false, &reads, stacked + arguments) || first != last)
                    return false;
                if (reads > chain)
                    chain = reads;
            }
            ++arguments;
        }
        if (!values.at_end())
            return false;
    }
    if (arguments > name_count(callee->params) || arguments >= slot_limit)
        return false;
    // Made now, so that the run finds it; a method being made (a
    // recursion) is found as it is, and is checked when it is called.
    const Numeric_method* called = numeric_form_of(*callee, main_);
    if (!called || (!called->usable && !called->making))
        return false;
    return add({S_CALL, uint8_t(arguments), uint8_t(nesting), uint8_t(chain), 0, 0.0, callee});
}

// The numeric form of method under the current epoch, made when it has
// none or an older one; null when the limit of misses is reached.
Numeric_method* numeric_form_of(Method& method, VStateless_class& main_class) {
    uint64_t epoch = VStateless_class::method_tables_epoch();
    Numeric_method* form = method.numeric_form;
    if (form && form->epoch == epoch)
        return form;
    if (form && ++method.numeric_misses >= numeric_miss_limit)
        return nullptr;
    form = new Numeric_method();
    form->method = &method;
    form->epoch = epoch;
    // Unusable while it is being made: a recursion into it finds it so
    // until its steps are done.
    form->usable = false;
    form->making = false;
    method.numeric_form = form;
    if (making_depth == making_depth_limit)
        return form;
    ++making_depth;
    form->making = true;
    Numeric_compiler compiler(*form, main_class);
    form->usable = compiler.compile();
    form->making = false;
    --making_depth;
    return form;
}

// The calls of a run in progress below the one running: where each caller
// goes on.
struct Caller_record {
    const Numeric_method* form;
    const Method_step* resume;
    Number* base;
    int body_count;
    int chain;
};

// The numbers of a run: each call's slots, its arguments first, then its
// expression stack, the next call's slots starting where its arguments
// lie on that stack. The recursion guard keeps a run within the limits.
// Plain memory: numbers hold no pointer, and the forms the records name
// are held by their methods.
const int call_limit = 1000;
const int numbers_per_call = slot_limit + stack_limit + 1;
Number* run_numbers = nullptr;
Caller_record* run_callers = nullptr;

// Whether a call's body, with the recursion guard's count in it
// body_count, may run: the most nested runs the general executor would
// make in it, for its ^if and the reads of its (...) parameters (chain at
// most), stay within the guard's limit.
[[gnu::always_inline]] inline bool within_guard(const Numeric_method& form, int body_count, int chain) {
    return body_count + form.max_nesting + chain <= guard_count_limit;
}

// Runs a call of form with its arguments, the recursion guard's count at
// the call being guard_count and chain telling how many runs a read of
// one of its (...) parameters takes at most, and the whole tree of calls
// it makes, one after another without recursing. False when the run stops.
bool run_tree(Request& request, const Numeric_method& entry, const Number* arguments, int argument_count,
              int guard_count, int chain, Number& result) {
    if (!run_numbers) {
        run_numbers = static_cast<Number*>(std::malloc(sizeof(Number) * call_limit * numbers_per_call));
        run_callers = static_cast<Caller_record*>(std::malloc(sizeof(Caller_record) * call_limit));
        if (!run_numbers || !run_callers)
            return false;
    }
    int body_count = guard_count + 1;
    if (!within_guard(entry, body_count, chain))
        return false;
    const Numeric_method* form = &entry;
    Number* base = run_numbers;
    for (int i = 0; i < argument_count; ++i)
        base[i] = arguments[i];
    // Only the kind tells a slot unset.
    for (int i = argument_count; i < form->slot_count; ++i)
        base[i].kind = KIND_UNSET;
    Number* top = base + form->slot_count;
    Number* const numbers_end = run_numbers + call_limit * numbers_per_call;
    Caller_record* callers = run_callers;
    int depth = 0;
    const Method_step* step = form->steps;
    const uint64_t epoch = form->epoch;

#define ZV_BINARY_LABELS(name) &&name##_stack, &&name##_literal
    static const void* const targets[] = {
        &&literal, &&local, &&negate, &&bitnot, &&lnot, &&store, &&jump_unless, &&jump, &&call, &&done,
        &&while_round, &&for_start, &&for_next, ZV_BINARY_LABELS(minus), ZV_BINARY_LABELS(plus), ZV_BINARY_LABELS(times), ZV_BINARY_LABELS(divide),
        ZV_BINARY_LABELS(remainder), ZV_BINARY_LABELS(idivide), ZV_BINARY_LABELS(lshift), ZV_BINARY_LABELS(rshift),
        ZV_BINARY_LABELS(bitand), ZV_BINARY_LABELS(bitor), ZV_BINARY_LABELS(bitxor), ZV_BINARY_LABELS(lxor),
        ZV_BINARY_LABELS(nlt), ZV_BINARY_LABELS(ngt), ZV_BINARY_LABELS(nle), ZV_BINARY_LABELS(nge),
        ZV_BINARY_LABELS(neq), ZV_BINARY_LABELS(nne)};
#undef ZV_BINARY_LABELS
    static_assert(sizeof(targets) / sizeof(targets[0]) == S_FIRST_BINARY + 2 * binary_count, "a label a code");
#define ZV_DISPATCH() goto* targets[step->code]
#define ZV_NEXT()      \
    do {               \
        ++step;        \
        ZV_DISPATCH(); \
    } while (0)
#define ZV_BINARY(name, op)                                           \
    name##_stack : {                                                  \
        --top;                                                        \
        if (!binary_value(op, top[-1].value, top[0].value, top[-1]))  \
            return false;                                             \
        ZV_NEXT();                                                    \
    }                                                                 \
    name##_literal : {                                                \
        if (!binary_value(op, top[-1].value, step->literal, top[-1])) \
            return false;                                             \
        ZV_NEXT();                                                    \
    }
    ZV_DISPATCH();
literal:
    *top++ = {step->literal, Number_kind(step->slot)};
    ZV_NEXT();
local:
    *top = base[step->slot];
    if (top->kind == KIND_UNSET)
        return false;
    ++top;
    ZV_NEXT();
negate:
    unary_value(NEGATE, top[-1]);
    ZV_NEXT();
bitnot:
    unary_value(BITNOT, top[-1]);
    ZV_NEXT();
lnot:
    unary_value(LNOT, top[-1]);
    ZV_NEXT();
store:
    base[step->slot] = *--top;
    ZV_NEXT();
jump_unless:
    --top;
    // NaN is true, as a double's bool is.
    if (!(top->value != 0)) {
        step = form->steps + step->target;
        ZV_DISPATCH();
    }
    ZV_NEXT();
jump:
    step = form->steps + step->target;
    ZV_DISPATCH();
while_round:
    if (++base[step->nesting].value == loop_round_limit)
        return false;
    ZV_NEXT();
for_start : {
    int to = VDouble::int_of((--top)->value);
    int from = VDouble::int_of((--top)->value);
    if (int64_t(to) - int64_t(from) > loop_round_limit - 1)
        return false;
    base[step->slot] = {0.0, KIND_INT};
    base[step->nesting] = {double(from) - 1, KIND_DOUBLE};
    base[step->nesting + 1] = {double(to), KIND_DOUBLE};
    ZV_NEXT();
}
for_next : {
    double round = base[step->nesting].value + 1;
    if (round > base[step->nesting + 1].value) {
        step = form->steps + step->target;
        ZV_DISPATCH();
    }
    base[step->nesting].value = round;
    base[step->slot] = {round, KIND_INT};
    ZV_NEXT();
}
call : {
    Method& callee = *step->callee;
    const Numeric_method* called = callee.numeric_form;
    if (!called || !called->usable || called->epoch != epoch || callee.result_usage == Method::RU_NO_RESULT)
        return false;
    int callee_body_count = body_count + step->nesting + 1;
    int callee_chain = step->chain == 2 ? chain + 1 : step->chain;
    // The callee's slots start at its arguments.
    Number* callee_base = top - step->slot;
    if (!within_guard(*called, callee_body_count, callee_chain) || depth + 1 == call_limit ||
        numbers_end - callee_base < numbers_per_call)
        return false;
    callers[depth++] = {form, step + 1, base, body_count, chain};
    // Only the kind tells a slot unset.
    for (Number *slot = callee_base + step->slot, *end = callee_base + called->slot_count; slot < end; ++slot)
        slot->kind = KIND_UNSET;
    form = called;
    base = callee_base;
    top = base + form->slot_count;
    body_count = callee_body_count;
    chain = callee_chain;
    step = form->steps;
    ZV_DISPATCH();
}
    ZV_BINARY(minus, MINUS)
    ZV_BINARY(plus, PLUS)
    ZV_BINARY(times, TIMES)
    ZV_BINARY(divide, DIVIDE)
    ZV_BINARY(remainder, REMAINDER)
    ZV_BINARY(idivide, IDIVIDE)
    ZV_BINARY(lshift, LSHIFT)
    ZV_BINARY(rshift, RSHIFT)
    ZV_BINARY(bitand, BITAND)
    ZV_BINARY(bitor, BITOR)
    ZV_BINARY(bitxor, BITXOR)
    ZV_BINARY(lxor, LXOR)
    ZV_BINARY(nlt, NLT)
    ZV_BINARY(ngt, NGT)
    ZV_BINARY(nle, NLE)
    ZV_BINARY(nge, NGE)
    ZV_BINARY(neq, NEQ)
    ZV_BINARY(nne, NNE)
#undef ZV_BINARY
#undef ZV_NEXT
done : {
    Number value = base[form->result_slot];
    if (value.kind == KIND_UNSET)
        return false;
    // As the frame's outcome learns it.
    if (form->method->result_usage == Method::RU_UNKNOWN)
        form->method->result_usage = Method::RU_SETS_RESULT;
    if (depth == 0) {
        result = value;
        return true;
    }
    // The result takes the place of the arguments on the caller's stack,
    // and the caller goes on, as after the executor's INVOKE.
    top = base;
    *top++ = value;
    const Caller_record& caller = callers[--depth];
    form = caller.form;
    step = caller.resume;
    base = caller.base;
    body_count = caller.body_count;
    chain = caller.chain;
    if (request.interrupted())
        return false;
    ZV_DISPATCH();
}
#undef ZV_DISPATCH
}

const int argument_depth_limit = 8;

bool argument_value(const Compiled_code& code, VMethodFrame& frame, Number& result, int& chain, int depth);

// The number a variable of a (...) argument reads now, as the executor's
// FETCH_READ_CTX would read it from frame: its local, else a static field
// of its self, a class; a local holding an expression passed as code is
// that expression's value, one run more. False for anything else.
bool variable_value(const String& name, VMethodFrame& frame, Number& number, int& chain, int depth) {
    Value* value = frame.local_value(name);
    if (!value) {
        Value& self = frame.self();
        Property_table* properties =
            self.class_of() == &self ? static_cast<VStateless_class&>(self).property_table() : nullptr;
        Accessor_pair* field = properties ? properties->get(name.chars()) : nullptr;
        if (!field || field->has_accessor() || !field->value)
            return false;
        value = field->value;
    }
    if (number_of(value, number))
        return true;
    Junction* junction = value->to_junction();
    if (!junction || !junction->is_code() || junction->is_getter() || junction->write_context() ||
        junction->is_dead() || !junction->read_context() || !VMethodFrame::is(*junction->read_context()))
        return false;
    int inner = 0;
    if (!argument_value(*junction->code(), static_cast<VMethodFrame&>(*junction->read_context()), number, inner,
                        depth + 1))
        return false;
    if (inner > chain)
        chain = inner;
    return true;
}

// The value of a (...) argument of a call made by the general executor,
// computed now from the words of its code: number literals, the numeric
// operators and reads of variables of frame, its read context; chain
// becomes the runs its reads would take, itself one. False for anything
// else, and for what the operators raise.
bool argument_value(const Compiled_code& code, VMethodFrame& frame, Number& result, int& chain, int depth) {
    const Code_word* word;
    const Code_word* end;
    if (depth > argument_depth_limit || !expression_words(code, word, end))
        return false;
    Number stack[stack_limit];
    int depth_of_stack = 0;
    int reads = 0;
    while (word < end) {
        uint32_t op = word->op();
        if ((op == LIT_AT || op == FETCH_READ_CTX) && end - word >= 3) {
            if (depth_of_stack == stack_limit)
                return false;
            if (op == LIT_AT) {
                if (!number_of(word[2].literal, stack[depth_of_stack]))
                    return false;
            } else {
                const String* name = word[2].literal ? word[2].literal->to_string() : nullptr;
                if (!name || name_is(*name, "caller") || name_is(*name, "self") ||
                    !variable_value(*name, frame, stack[depth_of_stack], reads, depth))
                    return false;
            }
            ++depth_of_stack;
            word += 3;
        } else if (is_unary(op) && depth_of_stack >= 1) {
            unary_value(op, stack[depth_of_stack - 1]);
            ++word;
        } else if (binary_index(op) >= 0 && depth_of_stack >= 2) {
            --depth_of_stack;
            if (!binary_value(op, stack[depth_of_stack - 1].value, stack[depth_of_stack].value,
                              stack[depth_of_stack - 1]))
                return false;
            ++word;
        } else {
            return false;
        }
    }
    if (depth_of_stack != 1)
        return false;
    result = stack[0];
    chain = reads + 1;
    return true;
}

// The arguments of a call made by the general executor with parameters,
// and the most runs a read of one of them takes; false when one is no
// number now.
bool entry_arguments(Request& request, const Compiled_code* parameters, Number* arguments, int& count, int& chain) {
    count = 0;
    chain = 0;
    if (!parameters)
        return true;
    Parameter_values values(*parameters);
    Parameter_value value;
    while (values.next(value)) {
        if (count == slot_limit)
            return false;
        if (value.op == LIT_AT) {
            if (!number_of(value.literal, arguments[count]))
                return false;
        } else {
            VMethodFrame* frame = request.method_frame();
            int runs = 0;
            if (value.op != MAKE_EXPR_CLOSURE || !frame || request.read_context() != static_cast<Value*>(frame) ||
                !argument_value(*value.code, *frame, arguments[count], runs, 0))
                return false;
            if (runs > chain)
                chain = runs;
        }
        ++count;
    }
    return values.at_end();
}

}  // namespace

bool make_numeric_form(Method& method, VStateless_class& main_class) {
    const Numeric_method* form = numeric_form_of(method, main_class);
    return form && form->usable;
}

Numeric_call_outcome run_numeric_call(Request& request, Method& method, const Compiled_code* parameters, bool emit,
                                      bool& fresh) {
    // The first call runs the general way: a method called once pays
    // nothing for its form.
    if (!method.numeric_form && method.numeric_calls == 0) {
        method.numeric_calls = 1;
        return NUMERIC_DECLINED;
    }
    VStateless_class* main_class = request.main_class();
    if (!main_class)
        return NUMERIC_DECLINED;
    // A method that once left $result unset keeps that for good.
    if (method.result_usage == Method::RU_NO_RESULT) {
        method.numeric_misses = numeric_miss_limit;
        return NUMERIC_DECLINED;
    }
    const Numeric_method* form = numeric_form_of(method, *main_class);
    if (!form || !form->usable) {
        if (form)
            method.not_numeric_epoch = uint32_t(form->epoch);
        return NUMERIC_DECLINED;
    }
    Number arguments[slot_limit];
    int count, chain;
    if (!entry_arguments(request, parameters, arguments, count, chain) || count > form->param_count) {
        // Arguments that are no numbers now count as a miss: a method
        // seldom called with numbers stops being tried.
        ++method.numeric_misses;
        return NUMERIC_DECLINED;
    }
    Number result;
    if (!run_tree(request, *form, arguments, count, request.call_nesting(), chain, result) ||
        !prepared_guards_hold()) {
        ++method.numeric_misses;
        return NUMERIC_FAILED;
    }
    Plain_number number = result.kind == KIND_INT    ? Plain_number::of_int(int32_t(result.value))
                          : result.kind == KIND_BOOL ? Plain_number::of_bool(result.value != 0)
                                                     : Plain_number::of_double(result.value);
    Value& value = number.boxed();
    if (emit) {
        request.write_context()->write_outcome({nullptr, &value});
        // Written as its text: the number itself is dead.
        if (number.kind != Plain_number::BOOL)
            delete &value;
        fresh = false;
    } else {
        request.stack().push(&value);
        fresh = number.kind != Plain_number::BOOL;
    }
    return NUMERIC_DONE;
}
