// The executor: the dispatch loop over one code array, and the helpers for
// calls, constructions, collected values and stored code that its cases
// hand their work to.
#include "engine/executor.h"

#include "core/exception.h"
#include "core/vdouble.h"
#include "core/vint.h"
#include "core/vstring.h"
#include "engine/accessor.h"
#include "engine/call_site_table.h"
#include "engine/frame_call.h"
#include "engine/in_place_operators.h"
#include "engine/junction.h"
#include "engine/method.h"
#include "engine/method_frame.h"
#include "engine/numeric_method.h"
#include "engine/path_call_cache.h"
#include "engine/prepared_code.h"
#include "engine/request.h"
#include "engine/stateless_class.h"
#include "engine/vobject.h"
#include "engine/wwrapper.h"

namespace {

[[noreturn]] void outside_of_brackets() {
    throw Exception("zorvel.runtime", nullptr, "$.name outside of $name[...]");
}

WContext& bracket_context(Request& request) {
    WContext* context = request.write_context();
    if (static_cast<Value*>(context) == static_cast<Value*>(request.method_frame()))
        outside_of_brackets();
    return *context;
}

// A code junction over the contexts current now; an expression passed as
// code has no write context.
Junction code_junction(Request& request, const Compiled_code& code, bool with_write_context) {
    return Junction::for_code(&request.current_self(), *request.method_frame(), request.read_context(),
                              with_write_context ? request.write_context() : nullptr, code);
}

VJunction& new_code_junction(Request& request, const Compiled_code& code, bool with_write_context) {
    return *new VJunction(code_junction(request, code, with_write_context));
}

// The junctions of the (...) and {...} parameters of one script method
// call, kept in the call's own storage in place of the collected heap:
// bound to the callee's parameters, they are reachable only through them,
// which end with the call (see free_parameter_closures). The first few
// live here; the rest are made on the heap as ever. A junction handed on as
// the call's result is copied to the heap then.
class Call_closures {
public:
    Call_closures() = default;
    Call_closures(const Call_closures&) = delete;
    Call_closures& operator=(const Call_closures&) = delete;

    VJunction& make(Request& request, const Compiled_code& code, bool with_write_context) {
        if (count_ == capacity) {
            all_here_ = false;
            return new_code_junction(request, code, with_write_context);
        }
        // Made in place, as code_junction makes it.
        return *new (storage_[count_++])
            VJunction(&request.current_self(), *request.method_frame(), request.read_context(),
                      with_write_context ? request.write_context() : nullptr, code);
    }
    // Values were pushed through make: every junction made is here.
    void set_pushed() { pushed_ = true; }
    bool all_here() const { return pushed_ && all_here_; }
    bool holds(const Value* value) const {
        const unsigned char* address = reinterpret_cast<const unsigned char*>(value);
        return address >= storage_[0] && address < storage_[count_];
    }
    // kept, or its copy on the heap when it is one of these junctions.
    Value* lasting(Value* kept) const {
        if (!kept || !holds(kept))
            return kept;
        return new VJunction(static_cast<VJunction*>(kept)->junction());
    }

private:
    static const int capacity = 4;
    alignas(VJunction) unsigned char storage_[capacity][sizeof(VJunction)];
    int count_ = 0;
    bool all_here_ = true;
    bool pushed_ = false;
};

// Pushes the values of parameter code that only pushes values it holds in
// its words, as Request::run_code would push them; the junctions go into
// closures when given.
[[gnu::always_inline]] inline void push_parameter_values(Request& request, const Compiled_code& parameters,
                                                        Call_closures* closures) {
    Value_stack& stack = request.stack();
    const Code_word* word = parameters.begin();
    const Code_word* end = parameters.end();
    if (closures)
        closures->set_pushed();
    while (word < end) {
        uint32_t op = (word++)->op();
        switch (op) {
        case LIT_AT:
            stack.push(word[1].literal);
            word += 2;
            break;
        case LIT:
            stack.push((word++)->literal);
            break;
        default: {
            const Compiled_code& code = *(word++)->code;
            bool with_write_context = op == MAKE_CODE_CLOSURE;
            stack.push(closures ? &closures->make(request, code, with_write_context)
                                : &new_code_junction(request, code, with_write_context));
            break;
        }
        }
    }
}

// Whether the parameter code only pushes values it holds in its words, so
// that push_parameter_values may push them: no code of the script runs.
[[gnu::always_inline]] inline bool pushes_values_only(const Compiled_code& parameters) {
    const Prepared_code* prepared = prepared_if_made(parameters);
    return prepared && prepared->values_only() && prepared_guards_hold();
}

// Runs the parameter code, leaving its values above the height before it.
// With closures: its junctions may go there.
[[gnu::always_inline]] inline size_t push_parameters(Request& request, const Compiled_code* parameters,
                                                    Call_closures* closures = nullptr) {
    size_t height = request.stack().count();
    if (!parameters)
        return height;
    if (pushes_values_only(*parameters))
        push_parameter_values(request, *parameters, closures);
    else
        request.run_code(*parameters);
    return height;
}

[[gnu::always_inline]] inline void bind_from_stack(Request& request, VMethodFrame& frame,
                                                  const Compiled_code* parameters, size_t height) {
    if (!parameters) {
        frame.bind_no_params();
        return;
    }
    Value_stack& stack = request.stack();
    frame.bind_params(stack.items() + height, (int)(stack.count() - height));
}

// Where a code junction made by parameter code is registered when it
// outlives its call: a {...} block with the write context it writes into,
// which hands it on to its parent when it ends, as it does stored code; an
// expression passed as code, which has no write context, with the frame it
// was written in, which kills it when it ends.
WContext& holder_of(const Junction& junction) {
    if (junction.write_context())
        return *junction.write_context();
    return *junction.method_frame();
}

// Frees the code junctions that the parameter code made for one call, once
// the call has returned. The parameter code of a call is flat: one operation
// for each value, so the i-th value is a junction made for this call exactly
// when the i-th operation is MAKE_CODE_CLOSURE or MAKE_EXPR_CLOSURE. Such a
// junction is registered nowhere and reachable only through the call's
// parameters, which end with the call; a junction that the call handed on
// as its result (kept) stays. So do the values a script callee's rest
// parameter took into its hash, which may outlive the call: they are
// registered where they were made (holder_of), as stored code is.
void free_parameter_closures(const Compiled_code* parameters, Value** values, int count, const Value* kept,
                             const Call_closures* closures = nullptr, const Method* callee = nullptr) {
    if (!parameters)
        return;
    int rest_from = count;
    if (callee && callee->rest_param && count > callee->param_count())
        rest_from = callee->param_count();
    const Code_word* word = parameters->begin();
    const Code_word* end = parameters->end();
    for (int i = 0; i < count && word < end; ++i) {
        uint32_t op = word->op();
        if (op == MAKE_CODE_CLOSURE || op == MAKE_EXPR_CLOSURE) {
            VJunction& junction = *static_cast<VJunction*>(values[i]);
            if (i >= rest_from)
                holder_of(junction.junction()).register_junction(junction);
            else if (values[i] != kept && !(closures && closures->holds(values[i])))
                delete &junction;
            word += 2;
            continue;
        }
        Operand_kind kinds[5];
        word += 1 + operation_operands(op, kinds);
    }
}

void call_without_frame(Request& request, Junction& junction, const Compiled_code* parameters) {
    const Method& method = *junction.method();
    size_t height = push_parameters(request, parameters);
    Value_stack& stack = request.stack();
    int count = (int)(stack.count() - height);
    Value** values = stack.items() + height;
    make_numbers_fresh(values, count);
    Call_params params(parameters ? values : nullptr, count);
    method.check_param_count(*junction.self(), params.count());
    method.native(request, params);
    stack.set_count(height);
    free_parameter_closures(parameters, values, count, request.write_context()->value());
}

// Whether value's operand form is a copy made just now: for the executor's
// own number types.
bool copies_as_operand(const Value& value) { return VDouble::is(value) || VInt::is(value); }

// The value of an assignment from an expression: its operand form, which
// for numbers is a copy; a fresh number is stored itself, as nothing else
// holds it. made tells whether the result is such a number.
Value& store_operand(Request& request, Fresh_numbers& fresh, bool& made) {
    request.write_context()->set_in_expression(false);
    Value_stack& stack = request.stack();
    Value& value = stack.pop();
    made = fresh.take(stack.count(), &value) == Fresh_numbers::FRESH;
    if (made)
        return value;
    Value& operand = value.to_expr_operand(false);
    made = &operand != &value && copies_as_operand(value);
    return operand;
}

Value& store_operand(Request& request, Fresh_numbers& fresh) {
    bool made;
    return store_operand(request, fresh, made);
}

// The inline place where the local a STORE_FRAME_EXPR stores into was
// found last, per call site: a guess that the frame checks against the name
// (see VMethodFrame::peek_local), so a site another takes over only misses.
struct Frame_store_site {
    const Code_word* site;
    int hint;
};
Call_site_table<Frame_store_site> frame_store_sites;

int& frame_store_hint(const Code_word* site) {
    Frame_store_site& entry = frame_store_sites.of(site);
    if (entry.site != site)
        entry = {site, -1};
    return entry.hint;
}

// STORE_FRAME_EXPR at site: a number nothing else holds, stored into a
// local, is owned by the frame from then on.
void store_frame_expression(Request& request, const String& name, Fresh_numbers& fresh, const Code_word* site) {
    bool made;
    Value& value = store_operand(request, fresh, made);
    VMethodFrame& frame = *request.method_frame();
    if (made && frame.store_owned(name, value, frame_store_hint(site)))
        return;
    request.write_element(frame, name, &value);
}

// A numeric expression's result where its last operator would have left
// it: a number on the stack that nothing else holds, or the shared bool.
void push_prepared_result(Request& request, const Plain_number& number, Fresh_numbers& fresh) {
    Value& value = number.boxed();
    if (number.kind != Plain_number::BOOL)
        fresh.add(request.stack().count(), &value);
    request.stack().push(&value);
}

// A number stored into a static field. The field owns a number it was
// given this way until a read hands it on: a number it owns is changed in
// place or freed, since nothing else can see it.
[[gnu::always_inline]] inline void store_number_in_field(Accessor_pair& field, const Plain_number& number) {
    if (field.value_owned) {
        Value& old = *field.value;
        if (number.kind == Plain_number::DOUBLE && field.value_kind == Accessor_pair::DOUBLE_VALUE) {
            static_cast<VDouble&>(old).set_value(number.as_double);
            return;
        }
        if (number.kind == Plain_number::INT && field.value_kind == Accessor_pair::INT_VALUE) {
            static_cast<VInt&>(old).set_value(number.as_int);
            return;
        }
        delete &old;
    }
    field.value = &number.boxed();
    field.value_kind = number.kind == Plain_number::INT      ? Accessor_pair::INT_VALUE
                       : number.kind == Plain_number::DOUBLE ? Accessor_pair::DOUBLE_VALUE
                                                             : Accessor_pair::OTHER_VALUE;
    field.value_owned = number.kind != Plain_number::BOOL;
}

// The STORE_FRAME_EXPR after a numeric expression, as
// store_frame_expression runs it on the pushed result.
[[gnu::always_inline]] inline void store_prepared_result(Request& request, const Numeric_expression& expression,
                                                      const Plain_number& number, const String*& name,
                                                      Source_pos& position) {
    position = expression.store_position;
    name = expression.store_name;
    request.write_context()->set_in_expression(false);
    VMethodFrame& frame = *request.method_frame();
    // A static field of self is stored as VClass stores it.
    if (Accessor_pair* field = expression.store_field.find(frame, *name)) {
        store_number_in_field(*field, number);
        return;
    }
    Value& value = number.boxed();
    // A field of a script object, as VObject stores it.
    if (VObject* object = expression.store_object_field.find(frame, *name))
        if (!(object->flags() & VObject::default_setter_on)) {
            object->fields_hash()->put(name->chars(), &value);
            return;
        }
    if (number.kind != Plain_number::BOOL && frame.store_owned(*name, value, expression.store_hint))
        return;
    request.write_element(frame, *name, &value);
}

// EMIT_EXPR: the expression's operand form goes to the write context, and is
// noted when it is a number that nothing else holds.
void emit_expression(Request& request, Fresh_numbers& fresh) {
    WContext& context = *request.write_context();
    context.set_in_expression(false);
    Value_stack& stack = request.stack();
    Value& value = stack.pop();
    bool made = fresh.take(stack.count(), &value) == Fresh_numbers::FRESH;
    Value* operand = &value;
    if (!made) {
        operand = &value.to_expr_operand(false);
        made = operand != &value && copies_as_operand(value);
    }
    context.keep_value(*operand);
    set_last_fresh_expression_value(made ? operand : nullptr);
}

// The opcodes that leave the fresh-number records valid: they push without
// popping what lies below, or pop only their own operands and tell the
// records so. Every other opcode may hand a value on and drops the records.
struct Fresh_keeping_opcodes {
    bool keeps[256] = {};
    Fresh_keeping_opcodes() {
        // A call pops only its callee and runs its parameters above it; the
        // code it runs leaves the stack below as it found it.
        const uint32_t ops[] = {LIT_AT, LIT, FETCH_READ_CTX, FETCH_FRAME, FETCH_SELF, ENTER_EXPR,
                                MAIN_METHOD_REF, INVOKE, INVOKE_EMIT,
                                STORE_FRAME_EXPR, STORE_SELF_EXPR, STORE_WRITE_CTX_EXPR, EMIT_EXPR,
                                NEGATE, BITNOT, LNOT, IS_DEF, URI_IN, FILE_TEST, DIR_TEST};
        for (uint32_t op : ops)
            keeps[op] = true;
        for (uint32_t op = MINUS; op <= TYPE_IS; ++op)
            keeps[op] = true;
        keeps[AND_THEN] = keeps[OR_ELSE] = false;
    }
};

const Fresh_keeping_opcodes fresh_keeping;

// What MAIN_METHOD_REF found at one call site: MAIN's method junction
// (the one the method keeps, which every lookup hands out alike) and the
// name read, valid while MAIN is the same class and no method table has
// changed since (^process, @autouse and class loading all move the epoch
// on). Only lookups that found a method are remembered; the table is
// static storage, which the collector scans.
struct Main_method_site {
    const Code_word* site;
    uint64_t epoch;
    const VStateless_class* main_class;
    const String* name;
    Value* junction;
};
Call_site_table<Main_method_site> main_method_sites;

bool main_method_site_holds(const Main_method_site& entry, const Code_word* site, const VStateless_class* main_class) {
    return entry.site == site && entry.main_class == main_class &&
           entry.epoch == VStateless_class::method_tables_epoch();
}

Value* last_fresh_expression = nullptr;

// FETCH_FRAME and FETCH_READ_CTX: pushes the element of that name of a
// local container, noting whether the stack alone holds it now or a frame
// lends it.
[[gnu::always_inline]] inline void push_local_element(Request& request, Value& container, const String& name,
                                                      Fresh_numbers& fresh) {
    bool element_fresh;
    VMethodFrame* lender;
    Value& element = read_element_noting_fresh(request, container, name, element_fresh, &lender);
    Value_stack& stack = request.stack();
    if (element_fresh)
        fresh.add(stack.count(), &element);
    else if (lender)
        fresh.add_lent(stack.count(), &element, *lender);
    stack.push(&element);
}

}  // namespace

void Fresh_numbers::give_back(VMethodFrame& lender, const Value* value) { lender.reown(value); }

bool run_prepared_statement(Request& request, const Compiled_code& code) {
    const Prepared_code* prepared = prepared_if_made(code);
    size_t count = prepared ? prepared->leading_statement_count() : 0;
    VMethodFrame* frame = request.method_frame();
    if (!count || !frame || static_cast<Value*>(frame) != request.read_context())
        return false;
    const Numeric_expression* const* statements = prepared->leading_statements();
    const String* name = nullptr;
    Source_pos position{0};
    size_t index = 0;
    try {
        for (; index < count; ++index) {
            // ENTER_EXPR, then the expression and its store, as in the loop.
            const Numeric_expression& statement = *statements[index];
            request.write_context()->set_in_expression(true);
            Plain_number number;
            if (!run_numeric_expression(request, statement, *frame, number, name, position))
                break;
            store_prepared_result(request, statement, number, name, position);
        }
    } catch (const Exception&) {
        if (name)
            request.trace().push(name, position);
        throw;
    }
    // The words after the statements run, from the expression whose guards
    // failed: its ENTER_EXPR has set the write context in expression.
    size_t next = index < count ? statements[index]->first : statements[count - 1]->end;
    if (next < code.count())
        request.run_code_from(code, next, name, position);
    return true;
}

Value* last_fresh_expression_value() { return last_fresh_expression; }

void set_last_fresh_expression_value(Value* value) { last_fresh_expression = value; }

bool run_lone_read(Request& request, const Compiled_code& code) {
    if (code.count() != 5)
        return false;
    const Code_word* words = code.begin();
    if (words[0].op() != ENTER_EXPR || words[1].op() != FETCH_READ_CTX || words[4].op() != EMIT_EXPR)
        return false;
    WContext& context = *request.write_context();
    context.set_in_expression(true);
    Source_pos position = words[2].position();
    const String* name = nullptr;
    try {
        name = &words[3].literal->string_or_throw();
        bool fresh;
        VMethodFrame* lender;
        Value& element = read_element_noting_fresh(request, *request.read_context(), *name, fresh, &lender);
        // EMIT_EXPR, with the record FETCH_READ_CTX would have left.
        context.set_in_expression(false);
        Value* operand = &element;
        bool made = fresh;
        if (!fresh) {
            if (lender)
                lender->reown(&element);
            operand = &element.to_expr_operand(false);
            made = operand != &element && copies_as_operand(element);
        }
        context.keep_value(*operand);
        set_last_fresh_expression_value(made ? operand : nullptr);
    } catch (const Exception&) {
        if (name)
            request.trace().push(name, position);
        throw;
    }
    return true;
}

Value* lone_read_number(const Compiled_code& code, Value* read_context) {
    if (code.count() != 5 || !read_context || !VMethodFrame::is(*read_context))
        return nullptr;
    const Code_word* words = code.begin();
    if (words[0].op() != ENTER_EXPR || words[1].op() != FETCH_READ_CTX || words[4].op() != EMIT_EXPR)
        return nullptr;
    const Value* literal = words[3].literal;
    if (!literal || !literal->holds_string())
        return nullptr;
    return static_cast<VMethodFrame*>(read_context)->number_local(static_cast<const VString*>(literal)->string());
}

Value& copy_lone_read_number(Value& read_context, Value& number) {
    Value* copy = static_cast<VMethodFrame&>(read_context).copy_of_number_local(number);
    set_last_fresh_expression_value(copy);
    return *copy;
}

void run_invoke(Request& request, const Compiled_code* parameters, bool emit) {
    run_invoke_noting_fresh(request, parameters, emit);
}

namespace {

// The rest of a call once its frame is bound, its parameter values above
// height: the call, then its result pushed or written. true: the pushed
// result is a number that nothing else holds.
[[gnu::always_inline]] inline bool finish_call(Request& request, VMethodFrame& frame, const Compiled_code* parameters,
                                               size_t height, const Call_closures& closures, bool emit,
                                               bool into_caller) {
    Method& method = frame.method();
    if (into_caller)
        request.call_in_caller_context(frame);
    else
        call_in_own_frame(request, frame);
    Value_stack& stack = request.stack();
    Value** values = stack.items() + height;
    int count = (int)(stack.count() - height);
    stack.set_count(height);
    if (into_caller) {
        WContext& context = *request.write_context();
        if (!closures.all_here())
            free_parameter_closures(parameters, values, count, context.value(), &closures, &method);
        if (context.value() && closures.holds(context.value()))
            context.replace_value(*closures.lasting(context.value()));
        return false;
    }
    // An owned $result is held by nothing once the frame has ended.
    bool owned_result;
    Outcome outcome = frame.outcome(owned_result);
    if (!closures.all_here())
        free_parameter_closures(parameters, values, count, outcome.value, &closures, &method);
    outcome.value = closures.lasting(outcome.value);
    if (!emit) {
        stack.push(&outcome.as_value());
        return owned_result;
    }
    request.write_context()->write_outcome(outcome);
    // A number is written as its text: the number itself is dead.
    if (owned_result)
        delete outcome.value;
    return false;
}

}  // namespace

namespace {

// A call of junction's method the general way: with its frame, run by the
// executor.
[[gnu::always_inline]] inline bool run_general_call(Request& request, Junction* junction, Method& method,
                                                    const Compiled_code* parameters, bool emit) {
    if (emit && method.native && run_operator_in_place(request, *junction, parameters))
        return false;
    if (emit && method.call_optimization == Method::CO_WITHOUT_FRAME && method.native) {
        call_without_frame(request, *junction, parameters);
        return false;
    }
    bool into_caller = emit && method.call_optimization == Method::CO_INTO_CALLER;
    // A script method's named parameters are the only holders of their
    // junctions; a rest parameter hands its values on in a hash.
    Call_closures closures;
    Call_closures* closures_here = !method.native && !method.rest_param ? &closures : nullptr;
    if (parameters && pushes_values_only(*parameters)) {
        // No code runs for the values, so the frame may start after them,
        // bound as it starts.
        Value_stack& stack = request.stack();
        size_t height = stack.count();
        push_parameter_values(request, *parameters, closures_here);
        VMethodFrame frame(method, request.method_frame(), *junction->self(), stack.items() + height,
                           (int)(stack.count() - height));
        return finish_call(request, frame, parameters, height, closures, emit, into_caller);
    }
    VMethodFrame frame(method, request.method_frame(), *junction->self());
    size_t height = push_parameters(request, parameters, closures_here);
    bind_from_stack(request, frame, parameters, height);
    return finish_call(request, frame, parameters, height, closures, emit, into_caller);
}

}  // namespace

bool run_invoke_noting_fresh(Request& request, const Compiled_code* parameters, bool emit) {
    Value& callee = request.stack().pop();
    Junction* junction = callee.to_junction();
    if (!junction || !junction->method()) {
        if (callee.holds_void())
            throw Exception("zorvel.runtime", nullptr, "undefined method");
        callee.throw_with_type("is '%s', not a method or junction, can not call it");
    }
    Method& method = const_cast<Method&>(*junction->method());
    // A call whose numeric run stopped is made again the general way, with
    // its whole tree.
    Numeric_calls_paused_after_miss paused;
    if (numeric_call_may_run(method)) {
        bool fresh;
        switch (run_numeric_call(request, method, parameters, emit, fresh)) {
        case NUMERIC_DONE: return fresh;
        case NUMERIC_FAILED: paused.pause(); break;
        case NUMERIC_DECLINED: break;
        }
    }
    return run_general_call(request, junction, method, parameters, emit);
}

void run_new_object(Request& request, const String& class_name, const String& constructor_name,
                    const Compiled_code* parameters, bool emit) {
    VStateless_class* object_class = request.find_class(class_name);
    if (!object_class)
        throw Exception("zorvel.runtime", &class_name, "class is undefined");
    Value& element = request.read_element(*object_class, constructor_name);
    Junction* junction = element.to_junction();
    if (!junction || !junction->method())
        throw Exception("zorvel.runtime", &constructor_name, "constructor must be declared in class '%s'",
                        object_class->name_cstr());
    Method& method = const_cast<Method&>(*junction->method());
    if (method.call_type == Method::CT_STATIC)
        throw Exception("zorvel.runtime", nullptr, "method is static and can not be used as constructor");
    Value* object = object_class->new_instance(request.pool());
    if (!object)
        throw Exception("zorvel.runtime", nullptr,
                        "is not a constructor, system class '%s' can be constructed only implicitly",
                        object_class->name_cstr());
    VConstructorFrame frame(method, request.method_frame(), *object);
    frame.keep_value(*object);
    size_t height = push_parameters(request, parameters);
    bind_from_stack(request, frame, parameters, height);
    request.call_in_frame(frame);
    Value_stack& stack = request.stack();
    Value** values = stack.items() + height;
    int count = (int)(stack.count() - height);
    stack.set_count(height);
    object->resume_default_setter();
    Outcome outcome = frame.outcome();
    free_parameter_closures(parameters, values, count, outcome.value, nullptr, &method);
    if (emit)
        request.write_context()->write_outcome(outcome);
    else
        request.stack().push(&outcome.as_value());
}

void run_collect(Request& request, const Compiled_code& code, bool as_object) {
    Contexts_guard contexts(request);
    WContext* outer = request.write_context();
    if (!as_object) {
        WWrapper wrapper(outer);
        request.set_contexts(request.method_frame(), request.read_context(), &wrapper);
        request.run_code(code);
        request.stack().push(wrapper.text() ? new VString(*wrapper.text()) : new VString());
        return;
    }
    WObjectPoolWrapper wrapper(outer);
    request.set_contexts(request.method_frame(), request.read_context(), &wrapper);
    Language language = request.language();
    request.set_language(keep_appended);
    try {
        request.run_code(code);
    } catch (...) {
        request.set_language(language);
        throw;
    }
    request.set_language(language);
    request.stack().push(&wrapper.outcome().as_value());
}

void run_store_code(Request& request, const Compiled_code& code, Value& container, const String& name) {
    VJunction& junction = new_code_junction(request, code, true);
    request.write_context()->register_junction(junction);
    if (container.write_element(name, &junction, false).kind == Element_store::SETTER)
        throw Exception("zorvel.runtime", nullptr, "property value can not be code, use [] or () brackets");
}

unsigned method_file_number(const Compiled_code* code) {
    if (!code)
        return 0;
    size_t i = 0;
    while (i < code->count()) {
        uint32_t op = code->op_at(i);
        Operand_kind kinds[5];
        int operands = operation_operands(op, kinds);
        if (operands > 0 && kinds[0] == OPERAND_POSITION && i + 1 < code->count()) {
            unsigned file = code->get(i + 1).position().file();
            if (file != 0)
                return file;
        }
        i += 1 + operands;
    }
    return 0;
}

// The loop. Each case reads its operand words; the position and name of
// the last operation that read them go into the trace when an exception
// leaves the array.
void Request::run_code_from(const Compiled_code& code, size_t start, const String* name, Source_pos position) {
    const Code_word* words = code.begin();
    const Code_word* end = code.end();
    const Code_word* word = words + start;
    Value_stack& stack = stack_;
    Fresh_numbers fresh;
    const Prepared_code* prepared = prepared_for_run(code);
    Plain_number number;
    bool element_fresh = false;
#define POSITIONED_NAME() (position = (word++)->position(), name = &(word++)->literal->string_or_throw())
    try {
        while (word < end) {
            uint32_t op = (word++)->op();
            // An opcode past the table's end fails below, whatever the
            // records say.
            if (!fresh_keeping.keeps[op & 255])
                fresh.clear();
            switch (op) {
            case LIT_AT:
                position = (word++)->position();
                stack.push((word++)->literal);
                break;
            case MAKE_CODE_CLOSURE:
                stack.push(&new_code_junction(*this, *(word++)->code, true));
                break;
            case MAKE_EXPR_CLOSURE:
                stack.push(&new_code_junction(*this, *(word++)->code, false));
                break;
            case LIT:
                stack.push((word++)->literal);
                break;
            case FRAME:
                stack.push(method_frame_);
                break;
            case SELF:
                stack.push(&current_self());
                break;
            case READ_CTX:
                stack.push(read_context_);
                break;
            case WRITE_CTX:
                stack.push(&bracket_context(*this));
                break;
            case CLASS_REF: {
                POSITIONED_NAME();
                write_context_->mark_class_referenced();
                VStateless_class* found = find_class(*name);
                if (!found)
                    throw Exception("zorvel.runtime", name, "class is undefined");
                stack.push(found);
                break;
            }
            case STORE:
            case STORE_EXPR: {
                name = &name_text(stack.pop());
                Value& container = stack.pop();
                Value& value = op == STORE ? stack.pop() : store_operand(*this, fresh);
                write_element(container, *name, &value);
                break;
            }
            case STORE_CODE: {
                const Compiled_code& nested = *(word++)->code;
                name = &name_text(stack.pop());
                run_store_code(*this, nested, stack.pop(), *name);
                break;
            }
            case EMIT:
                write_context_->write_any(stack.pop(), language_);
                break;
            case EMIT_EXPR:
                emit_expression(*this, fresh);
                break;
            case EMIT_TEXT:
                word++;
                write_context_->append_string(name_text(*(word++)->literal),
                                              Language(L_CLEAN | (language_ & optimize_bit)));
                break;
            case MAIN_METHOD_REF: {
                Main_method_site& cached = main_method_sites.of(word);
                if (main_method_site_holds(cached, word, main_class_)) {
                    position = word->position();
                    name = cached.name;
                    word += 2;
                    stack.push(cached.junction);
                    break;
                }
                const Code_word* site = word;
                POSITIONED_NAME();
                Method* method = main_class_ ? main_class_->get_method(*name) : nullptr;
                if (!method) {
                    stack.push(&read_element(*read_context_, *name));
                    break;
                }
                VJunction* junction = method->junction_for(*main_class_);
                if (ZORVEL_PREPARED && junction == method->junction && prepared_guards_hold())
                    cached = {site, VStateless_class::method_tables_epoch(), main_class_, name, junction};
                stack.push(junction);
                break;
            }
            case FETCH:
            case FETCH_EMIT: {
                name = &name_text(stack.pop());
                Value& element = read_element_noting_fresh(*this, stack.pop(), *name, element_fresh);
                if (op == FETCH) {
                    if (element_fresh)
                        fresh.add(stack.count(), &element);
                    stack.push(&element);
                } else {
                    write_context_->write_any(element, language_);
                }
                break;
            }
            case FETCH_READ_CTX:
                POSITIONED_NAME();
                push_local_element(*this, *read_context_, *name, fresh);
                break;
            case FETCH_READ_CTX_EMIT:
                POSITIONED_NAME();
                write_context_->write_any(read_element(*read_context_, *name), language_);
                break;
            case FETCH_FRAME:
                POSITIONED_NAME();
                push_local_element(*this, *method_frame_, *name, fresh);
                break;
            case FETCH_PATH2:
            case FETCH_PATH2_EMIT: {
                const Code_word* site = word;
                POSITIONED_NAME();
                Value* remembered = remembered_path_first(*this, site, *name);
                Value& first = remembered ? *remembered : read_path_first(*this, site, *name);
                site = word;
                POSITIONED_NAME();
                Value* method = remembered_path_method(*this, site, first, *name);
                Value& element = method ? *method : read_path_element(*this, site, first, *name);
                if (op == FETCH_PATH2)
                    stack.push(&element);
                else
                    write_context_->write_any(element, language_);
                break;
            }
            case FETCH_INDIRECT:
            case FETCH_INDIRECT_EMIT: {
                POSITIONED_NAME();
                Value& first = read_element(*read_context_, *name);
                POSITIONED_NAME();
                const String& key = name_text(read_element(*read_context_, *name));
                Value& element = read_element(first, key);
                if (op == FETCH_INDIRECT)
                    stack.push(&element);
                else
                    write_context_->write_any(element, language_);
                break;
            }
            case FETCH_SELF: {
                POSITIONED_NAME();
                Value& element = read_element_noting_fresh(*this, current_self(), *name, element_fresh);
                if (element_fresh)
                    fresh.add(stack.count(), &element);
                stack.push(&element);
                break;
            }
            case FETCH_SELF_EMIT:
                POSITIONED_NAME();
                write_context_->write_any(read_element(current_self(), *name), language_);
                break;
            case COLLECT_OBJECT:
            case COLLECT_TEXT:
                run_collect(*this, *(word++)->code, op == COLLECT_OBJECT);
                break;
            case NEW_OBJECT:
            case NEW_OBJECT_EMIT: {
                POSITIONED_NAME();
                const String& class_name = *name;
                POSITIONED_NAME();
                run_new_object(*this, class_name, *name, (word++)->code, op == NEW_OBJECT_EMIT);
                break;
            }
            case ENTER_EXPR:
                write_context_->set_in_expression(true);
                if (prepared && static_cast<Value*>(method_frame_) == read_context_ && method_frame_)
                    if (const Numeric_expression* expression = prepared->expression_at(word - words))
                        if (run_numeric_expression(*this, *expression, *method_frame_, number, name, position)) {
                            word = words + expression->end;
                            if (expression->store_name) {
                                store_prepared_result(*this, *expression, number, name, position);
                            } else {
                                leave_trace_state(*expression, name, position);
                                push_prepared_result(*this, number, fresh);
                            }
                        }
                break;
            case INVOKE:
            case INVOKE_EMIT:
                if (run_invoke_noting_fresh(*this, (word++)->code, op == INVOKE_EMIT))
                    fresh.add(stack.count() - 1, &stack.top());
                if (loop_skip_ != SKIP_NONE)
                    return;
                if (interrupted_) {
                    interrupted_ = false;
                    throw Exception("zorvel.interrupted", nullptr, "execution stopped");
                }
                break;
            case STORE_FRAME_EXPR:
            case STORE_FRAME: {
                const Code_word* site = word;
                POSITIONED_NAME();
                if (op == STORE_FRAME)
                    write_element(*method_frame_, *name, &stack.pop());
                else
                    store_frame_expression(*this, *name, fresh, site);
                break;
            }
            case STORE_WRITE_CTX_EXPR:
            case STORE_WRITE_CTX: {
                POSITIONED_NAME();
                WContext& context = bracket_context(*this);
                write_element(context, *name, op == STORE_WRITE_CTX ? &stack.pop() : &store_operand(*this, fresh));
                break;
            }
            case STORE_SELF_EXPR:
            case STORE_SELF:
                POSITIONED_NAME();
                write_element(current_self(), *name, op == STORE_SELF ? &stack.pop() : &store_operand(*this, fresh));
                break;
            case NEGATE:
            case BITNOT:
            case LNOT:
            case IS_DEF:
            case URI_IN:
            case FILE_TEST:
            case DIR_TEST:
                run_unary_operator(*this, Operation(op), fresh);
                break;
            case AND_THEN:
            case OR_ELSE:
                run_logical_operator(*this, Operation(op));
                break;
            default:
                if (op >= MINUS && op <= TYPE_IS) {
                    run_binary_operator(*this, Operation(op), fresh);
                    break;
                }
                throw Exception(nullptr, nullptr, "invalid opcode %d", (int)op);
            }
        }
    } catch (const Exception&) {
        if (name)
            trace_.push(name, position);
        throw;
    }
#undef POSITIONED_NAME
}
