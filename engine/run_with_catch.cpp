// The protected evaluation of try and cache.
#include "engine/run_with_catch.h"

#include <exception>

#include "core/exception.h"
#include "core/string.h"
#include "core/vhash.h"
#include "core/vstring.h"
#include "engine/junction.h"
#include "engine/method_frame.h"
#include "engine/request.h"

namespace {

// The execution state a catcher puts back: calls and the executor leave
// theirs behind when an exception passes.
struct Catch_state {
    Request::Saved_state base;
    size_t trace_bottom;
    SQL_Link* sql_link;

    static Catch_state of(Request& request) {
        return {request.save_state(), request.trace().bottom(), request.sql_link()};
    }

    void restore(Request& request) const {
        request.restore_state(base);
        request.trace().set_count(base.trace_count);
        request.trace().set_bottom(trace_bottom);
        request.set_sql_link(sql_link);
    }
};

const String& exception_name() {
    static const String* name = new String("exception", L_CLEAN);
    return *name;
}

// handled of the details hash after the catch code: whether it ends the
// exception, and the string it was set to when strings count.
bool read_handled(VHash& details, bool accept_string, const String** handled_string) {
    Value* handled = details.modifiable_hash().get(String::Chars("handled", 0));
    if (!handled)
        return false;
    if (handled->holds_string()) {
        if (!accept_string)
            return false;
        const String* text = handled->to_string();
        *handled_string = text ? text : new String();
        return true;
    }
    return handled->to_bool();
}

}  // namespace

Outcome evaluate_in_code_frame(Request& request, Value& body) { return request.evaluate(body, true); }

Catch_result run_with_catch(Request& request, Body_evaluator evaluator, Value& body, Value* catch_code,
                            bool accept_string) {
    if (!catch_code)
        return {evaluator(request, body), nullptr};
    Catch_state saved = Catch_state::of(request);
    Catch_state failure_point = saved;
    Request::Exception_details details{};
    std::exception_ptr pending;
    try {
        return {evaluator(request, body), nullptr};
    } catch (const Exception& exception) {
        failure_point = Catch_state::of(request);
        // Before restoring: the details consume the innermost trace entry.
        details = request.exception_details(exception);
        pending = std::current_exception();
    }
    saved.restore(request);

    // $exception lives where the catch code was written: a local of that
    // method, or else a field of its self.
    Junction* junction = catch_code->to_junction();
    VMethodFrame* frame = junction && junction->is_code() ? junction->method_frame() : nullptr;
    Value* old_exception = nullptr;
    if (frame) {
        old_exception = frame->read_element(exception_name());
        request.write_element(*frame, exception_name(), details.details);
    }
    Outcome outcome = request.evaluate(*catch_code, true);
    const String* handled_string = nullptr;
    bool handled = read_handled(*details.details, accept_string, &handled_string);
    if (frame)
        request.write_element(*frame, exception_name(), old_exception ? old_exception : &shared_vvoid());
    if (handled)
        return {outcome, handled_string};

    failure_point.restore(request);
    std::rethrow_exception(pending);
}
