// The call operations of the request: running a method in its frame with
// the call-type and parameter-count checks and the recursion guard, the
// calls the request road makes by name, getters and setters, element reads
// and stores, and the evaluation of values that may be code.
#include <cstring>

#include "core/exception.h"
#include "core/process.h"
#include "core/vstring.h"
#include "engine/call_params.h"
#include "engine/code_frame.h"
#include "engine/executor.h"
#include "engine/frame_call.h"
#include "engine/junction.h"
#include "engine/method.h"
#include "engine/method_frame.h"
#include "engine/request.h"
#include "engine/stateless_class.h"
#include "engine/vobject.h"
#include "engine/wwrapper.h"

namespace {

// Must run before the junction's frame and contexts are made current, since its code reads and
// writes through them.
void check_alive(const Junction& junction) {
    if (junction.is_dead())
        throw Exception("zorvel.runtime", nullptr, "junction used outside of context");
    junction.assert_alive();
}

// Suspends self's default getter or setter for the scope.
class Default_accessor_pause {
public:
    // Without the pause, an accessor that touches an element its object lacks could be chosen
    // again for that access and call itself without end. The destructor resumes it on an exception
    // as well. self must outlive this object.
    Default_accessor_pause(Value& self, bool getter) : self_(self), getter_(getter) {
        if (getter_)
            self_.suspend_default_getter();
        else
            self_.suspend_default_setter();
    }
    ~Default_accessor_pause() {
        if (getter_)
            self_.resume_default_getter();
        else
            self_.resume_default_setter();
    }

private:
    Value& self_;
    bool getter_;
};

// The request's code-running helper for @GET conversions of objects.
Value* run_scalar_getter(Value& self, Method& getter, Value* parameter);

// Constructing this static object hands the runner over during static initialisation, so
// conversions can reach the request's code-running through a function pointer.
struct Scalar_getter_installer {
    Scalar_getter_installer() { set_scalar_getter_runner(run_scalar_getter); }
} scalar_getter_installer;

// The request that ran a frame last, for conversions outside any request.
Request* last_running_request = nullptr;

Value* run_scalar_getter(Value& self, Method& getter, Value* parameter) {
    Request* running = current_request();
    // With no current request, the one noted by run_frame is used, so some frame must have run
    // before such a conversion.
    Request& request = running ? *running : *last_running_request;
    VMethodFrame frame(getter, nullptr, self);
    Value* parameters[1] = {parameter};
    if (parameter)
        frame.bind_params(parameters, 1);
    else
        frame.bind_no_params();
    request.run_frame(frame);
    return &frame.outcome().as_value();
}

}  // namespace

void check_static_or_dynamic_call(const VMethodFrame& frame) {
    Method::Call_type call_type = frame.method().call_type;
    Value& self = frame.self();
    // A class object is its own class, so self being equal to its class means a static call. Call
    // types other than the two tested below accept both forms.
    bool is_static = self.class_of() == &self;
    if (call_type == Method::CT_STATIC && !is_static)
        throw Exception("zorvel.runtime", nullptr, "is not allowed to be called %s", "dynamically");
    if (call_type == Method::CT_DYNAMIC && is_static)
        throw Exception("zorvel.runtime", nullptr, "is not allowed to be called %s", "statically");
}

void Request::fail_endless_recursion() {
    // The throw leaves the nested runs without reaching their leave_nested_run calls, so the count
    // is cleared here; otherwise the next call would start from the old depth.
    call_nesting_ = 0;
    throw Exception("zorvel.runtime", nullptr, "call canceled - endless recursion detected");
}

void Request::run_code_guarded(const Compiled_code& code) {
    enter_nested_run();
    // A false result means the statement was not handled there, and the code then runs in full.
    if (!run_prepared_statement(*this, code))
        run_code(code);
    leave_nested_run();
}

void Request::call_in_frame(VMethodFrame& frame) { call_in_own_frame(*this, frame); }

void Request::call_in_caller_context(VMethodFrame& frame) {
    Contexts_guard guard(*this);
    // The callee becomes the method frame and the read context, but the caller's write context
    // stays, so output goes straight to the caller. run_frame differs: there the frame collects
    // its own output, to be read from it afterwards.
    set_contexts(&frame, &frame, write_context_);
    run_called_method(*this, frame);
}

void Request::run_frame(VMethodFrame& frame) {
    Contexts_guard guard(*this);
    // Noted for run_scalar_getter, which may be asked to convert an object when no request is
    // current.
    last_running_request = this;
    set_contexts(&frame, &frame, &frame);
    enter_nested_run();
    Method& method = frame.method();
    // A native body takes precedence over script code. A method with neither does nothing and
    // leaves the frame as it was prepared.
    if (method.native)
        method.native(*this, frame.numbered_params());
    else if (method.code)
        run_code(*method.code);
    leave_nested_run();
}

const String* Request::invoke_method(Value& self, Method& method, const String* parameter, bool want_string) {
    VMethodFrame frame(method, method_frame_, self);
    Value* parameters[1] = {parameter ? new VString(*parameter) : nullptr};
    // A parameter given to a method that declares none is dropped rather than refused. At most one
    // is ever bound, whatever the method declares.
    if (parameter && method.param_count() > 0)
        frame.bind_params(parameters, 1);
    else
        frame.bind_no_params();
    if (want_string)
        frame.keep_value(frame);
    run_frame(frame);
    // The result local wins over written text, and a run that left neither gives a new empty
    // String. Callers can therefore take null from the lookup wrappers as "no such method", not as
    // "no output".
    if (Value* result = frame.result_local())
        return result->to_string();
    if (frame.text())
        return frame.text();
    return new String();
}

const String* Request::invoke_by_name(Value& value, const String& name) {
    Value* element = value.read_element(name);
    if (!element)
        return nullptr;
    Junction* junction = element->to_junction();
    if (!junction || !junction->method())
        return nullptr;
    // The method runs on value itself, not on the self that the junction carries.
    return invoke_method(value, const_cast<Method&>(*junction->method()), nullptr, true);
}

const String* Request::invoke_class_method(VStateless_class& value_class, const String& name, const String* parameter,
                                           bool want_string, Method** found) {
    Method* method = value_class.get_method(name);
    // Stored before the null test, so the caller also learns that the class has no such method.
    if (found)
        *found = method;
    if (!method)
        return nullptr;
    return invoke_method(value_class, *method, parameter, want_string);
}

Outcome Request::call_getter(VJunction& value) {
    const Junction& junction = value.junction();
    Method& method = const_cast<Method&>(*junction.method());
    Value& self = *junction.self();
    VMethodFrame frame(method, method_frame_, self);
    int declared = method.param_count();
    // An element name marks the default getter, called for an element the object does not have. It
    // may declare one parameter to receive that name, or none; an ordinary getter must declare
    // none.
    if (junction.element_name()) {
        if (declared > 1)
            throw Exception("zorvel.runtime", nullptr,
                            "default getter method can't have more then 1 parameter (has %d parameters)", declared);
        Value* parameters[1] = {new VString(*junction.element_name())};
        if (declared == 1)
            frame.bind_params(parameters, 1);
        else
            frame.bind_no_params();
        // The pause covers just the run and ends on return, so later reads of the object find its
        // default getter active again.
        Default_accessor_pause pause(self, true);
        run_frame(frame);
        return frame.outcome();
    }
    if (declared > 0)
        throw Exception("zorvel.runtime", nullptr, "getter method must have no parameters (has %d parameters)",
                        declared);
    frame.bind_no_params();
    run_frame(frame);
    return frame.outcome();
}

void Request::write_element(Value& container, const String& name, Value* value) {
    // The container does the store itself where it can; a setter is run here only when the
    // returned kind asks for one.
    Element_store store = container.write_element(name, value, false);
    if (store.kind != Element_store::SETTER)
        return;
    const Junction& junction = store.setter->junction();
    Method& method = const_cast<Method&>(*junction.method());
    Value& self = *junction.self();
    VConstructorFrame frame(method, method_frame_, self);
    // The object is set as the frame's value before the run. No outcome is read from the frame
    // afterwards, so what a setter returns is discarded.
    frame.keep_value(self);
    int declared = method.param_count();
    if (junction.element_name()) {
        if (declared != 2)
            throw Exception("zorvel.runtime", nullptr,
                            "default setter method must have TWO parameters (has %d parameters)", declared);
        // The name comes first, then the value. A null value becomes the shared void object, so
        // the setter gets both of its declared parameters.
        Value* parameters[2] = {new VString(*junction.element_name()), value ? value : &shared_vvoid()};
        frame.bind_params(parameters, 2);
        Default_accessor_pause pause(self, false);
        run_frame(frame);
        return;
    }
    if (declared != 1)
        throw Exception("zorvel.runtime", nullptr, "setter method must have ONE parameter (has %d parameters)",
                        declared);
    Value* parameters[1] = {value ? value : &shared_vvoid()};
    frame.bind_params(parameters, 1);
    run_frame(frame);
}

Value& Request::read_element(Value& container, const String& name) {
    bool fresh;
    return read_element_noting_fresh(*this, container, name, fresh);
}

namespace {

// The frame whose locals container is, for reads that borrow an owned local.
VMethodFrame* as_method_frame(Value& container) {
    // The type is asked before the cast, because a static_cast of some other Value to a frame
    // would be undefined.
    return VMethodFrame::is(container) ? static_cast<VMethodFrame*>(&container) : nullptr;
}

}  // namespace

Value& read_element_noting_fresh(Request& request, Value& container, const String& name, bool& fresh,
                                 VMethodFrame** lender) {
    // Cleared first, so each early return below reports a value that the caller may not treat as
    // its own.
    fresh = false;
    Value* element = nullptr;
    bool looked_up = false;
    if (lender) {
        *lender = nullptr;
        // The read context's own locals: the class-referenced rule does not
        // apply (the container's class is the read context's class).
        VMethodFrame* frame = as_method_frame(container);
        // Borrowing is limited to the frame that is currently being read from. Any other
        // container, even another method's frame, takes the ordinary lookup below.
        if (frame && static_cast<Value*>(frame) == request.read_context()) {
            bool lent, special;
            element = frame->lend_local(name, lent, special);
            // Three cases follow. A lent local is returned at once, with lender naming its frame.
            // A name that is neither lent nor special is final if found, and is otherwise looked
            // up in self. A special name goes through the general lookup.
            if (lent) {
                *lender = frame;
                return *element;
            }
            if (!special) {
                looked_up = true;
                if (!element)
                    element = frame->self().read_element(name);
            }
        }
    }
    if (!looked_up) {
        // A read through the class a derived read context names: the two
        // classes are asked only once the write context has named a class.
        WContext* write_context = request.write_context();
        // When the container is a proper ancestor of the reading class, the element is looked up
        // on behalf of the current self, so that object stays the one in use although its ancestor
        // was named. In the condition, each class is fetched before the comparison that needs it.
        Value* read_context = request.read_context();
        VStateless_class* container_class = nullptr;
        VStateless_class* read_class = nullptr;
        if (write_context && write_context->class_referenced() && (container_class = container.class_of()) &&
            read_context && (read_class = read_context->class_of()) && container_class != read_class &&
            read_class->derives_from(*container_class))
            element = container_class->read_element_for(request.current_self(), name);
        else
            element = container.read_element(name);
    }
    // A missing element reads as void, so callers get a valid reference and need no null test.
    if (!element)
        return shared_vvoid();
    // A method junction evaluates to itself.
    Junction* junction = element->to_junction();
    if (!junction || !(junction->is_code() || junction->is_getter()))
        return *element;
    // An expression passed as code ends with EMIT_EXPR, the last operation
    // its run does: when that kept a number made for it, the number is the
    // value read and nothing else holds it.
    bool expression = junction->is_code() && !junction->is_getter() && !junction->write_context();
    // Cleared before the run so that a pointer left by an earlier expression cannot match this
    // outcome, and cleared again afterwards so that this one does not linger for the next.
    set_last_fresh_expression_value(nullptr);
    Outcome outcome = request.evaluate(*element, true);
    fresh = expression && outcome.value && outcome.value == last_fresh_expression_value();
    set_last_fresh_expression_value(nullptr);
    return outcome.as_value();
}

void Request::run_code_into(const Compiled_code& code, WContext& context, bool guarded) {
    // The context is switched and not switched back. Each caller holds a Contexts_guard, and those
    // that go on to write the result set the outer context again themselves.
    write_context_ = &context;
    if (guarded)
        run_code_guarded(code);
    else
        run_code(code);
}

Outcome Request::evaluate(Value& value, bool use_code_frame) {
    Junction* junction = value.to_junction();
    // Plain values and method junctions come back unchanged as the outcome's value, with no text
    // and no context switched.
    if (!junction)
        return {nullptr, &value};
    if (junction->is_getter())
        return call_getter(static_cast<VJunction&>(value));
    if (!junction->is_code())
        return {nullptr, &value};
    check_alive(*junction);
    // A ($name) of a number local: the copy its run would keep, without the
    // wrapper to run it in.
    if (!(use_code_frame && junction->write_context()))
        if (Value* number = lone_read_number(*junction->code(), junction->read_context())) {
            // The copy is counted as a nested run although no code is executed, so the recursion
            // guard treats this short way like the full one.
            enter_nested_run();
            Value& copy = copy_lone_read_number(*junction->read_context(), *number);
            leave_nested_run();
            return {nullptr, &copy};
        }
    Contexts_guard guard(*this);
    WContext* outer = write_context_;
    // The code reads names where the junction was made, not where it is being evaluated. The write
    // context is replaced just below, before anything runs.
    set_contexts(junction->method_frame(), junction->read_context(), outer);
    if (use_code_frame && junction->write_context()) {
        VCodeFrame frame(*junction->write_context());
        run_code_into(*junction->code(), frame, true);
        return frame.outcome();
    }
    WWrapper wrapper(outer);
    // The wrapper collects what the code writes, so the outcome can be taken from it without
    // touching outer. The guard puts the old contexts back on return.
    write_context_ = &wrapper;
    enter_nested_run();
    if (!run_lone_read(*this, *junction->code()))
        run_code(*junction->code());
    leave_nested_run();
    return wrapper.outcome();
}

void Request::evaluate_into_context(Value& value) {
    Junction* junction = value.to_junction();
    if (!junction || (!junction->is_code() && !junction->is_getter())) {
        write_context_->write_any(value, keep_appended);
        return;
    }
    if (junction->is_getter()) {
        Outcome outcome = call_getter(static_cast<VJunction&>(value));
        // Text is tested first and the value is then used unchecked, so a getter's outcome must
        // carry one of the two.
        if (outcome.text)
            write_context_->append_string(*outcome.text, keep_appended);
        else
            write_context_->write_any(*outcome.value, keep_appended);
        return;
    }
    check_alive(*junction);
    Contexts_guard guard(*this);
    WContext* outer = write_context_;
    set_contexts(junction->method_frame(), junction->read_context(), outer);
    // Code that belongs to the context being written to needs no frame in between: it writes its
    // pieces there directly, and no result is left to pass on.
    if (junction->write_context() == outer) {
        run_code_guarded(*junction->code());
        return;
    }
    if (!junction->write_context()) {
        WWrapper wrapper(outer);
        run_code_into(*junction->code(), wrapper, true);
        // outer is made current again before the result goes into it, so the write does not happen
        // with the finished wrapper as the current context. A wrapper with neither value nor text
        // adds nothing.
        write_context_ = outer;
        if (wrapper.value())
            outer->write_any(*wrapper.value(), keep_appended);
        else if (wrapper.text())
            outer->append_string(*wrapper.text(), keep_appended);
        return;
    }
    VCodeFrame frame(*junction->write_context());
    run_code_into(*junction->code(), frame, true);
    write_context_ = outer;
    // A kept value is written as a value; otherwise the text collected in the frame is appended in
    // one piece.
    if (frame.value())
        outer->write_any(*frame.value(), keep_appended);
    else
        outer->append_string(*frame.to_string(), keep_appended);
}

void Request::write_result(Value& value) {
    // Inside an expression the value itself is kept, so a number stays a number. Elsewhere it is
    // written as clean text, taking over just the optimize bit of the current language and none of
    // its other bits.
    if (write_context_->in_expression()) {
        write_context_->keep_value(value);
        return;
    }
    write_context_->write_any(value, Language(L_CLEAN | (language_ & optimize_bit)));
}
