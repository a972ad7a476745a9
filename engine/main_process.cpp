// MAIN's process operator: compiles the text a body writes into a class and
// runs the text's main at once. While the body runs the output language is
// zorvel-code, so tainted text it writes is escaped as source; while the
// text is compiled the class's own main and auto are out of the way.
#include "core/exception.h"
#include "core/string.h"
#include "core/value.h"
#include "core/vstring.h"
#include "engine/call_params.h"
#include "engine/calling_frame.h"
#include "engine/main_operators.h"
#include "engine/method.h"
#include "engine/method_frame.h"
#include "engine/request.h"
#include "engine/stateless_class.h"

namespace {

const String& method_name(const char* name) { return *new String(name, L_CLEAN); }

// Takes a method out of a class for the scope (a locked class refuses) and
// puts the previous entry back on every exit.
class Method_removal {
public:
    Method_removal(VStateless_class& target, const String& name)
        : target_(target), name_(name), saved_(target.get_method(name)) {
        target.insert_method(name, nullptr);
    }
    ~Method_removal() { target_.insert_method(name_, saved_); }
    Method_removal(const Method_removal&) = delete;
    Method_removal& operator=(const Method_removal&) = delete;

private:
    VStateless_class& target_;
    const String& name_;
    Method* saved_;
};

struct Process_options {
    const String* main_alias = nullptr;
    unsigned file_number = 1;
    int line_offset = 0;
};

Process_options read_options(Request& request, Call_params& params, int index) {
    Process_options options;
    Value& value = params.check_junction(index, false, "options must not be code");
    HashStringValue* hash = value.to_hash();
    if (!hash)
        throw Exception("zorvel.runtime", nullptr, "options must be hash");
    int recognised = 0;
    if (Value* alias = hash->get(String::Chars("main", 0))) {
        options.main_alias = &alias->string_or_throw();
        ++recognised;
    }
    if (Value* file = hash->get(String::Chars("file", 0))) {
        options.file_number = request.register_file(request.disk_path(file->string_or_throw()));
        ++recognised;
    }
    if (Value* lineno = hash->get(String::Chars("lineno", 0))) {
        options.line_offset = lineno->to_int();
        ++recognised;
    }
    if (recognised != hash->count())
        throw Exception("zorvel.runtime", nullptr, "called with invalid option");
    return options;
}

// The source text the body writes, as one flat text.
const char* body_source(Request& request, Value& body) {
    Outcome outcome = request.evaluate(body, true);
    const String& text = outcome.text_or_throw();
    String::Chars source = String::untaint(text, L_AS_IS, request.sql_link(), nullptr);
    return source.flatten();
}

// The text's main, taken out of the target while its own is away; null
// when the text defined none.
Method* compile_body(Request& request, Call_params& params, VStateless_class& target_class, int body_index) {
    Language_guard language(request, L_ZORVEL_CODE);
    const String& main_name = method_name("main");
    Method_removal main_removal(target_class, main_name);
    Method_removal auto_removal(target_class, method_name("auto"));
    Process_options options;
    if (body_index + 1 < params.count())
        options = read_options(request, params, body_index + 1);
    params.check_junction(body_index, true, "body must be code");
    const char* source = body_source(request, params[body_index]);
    request.compile_and_init(target_class, source, options.main_alias, options.file_number, options.line_offset);
    return target_class.get_method(main_name);
}

}  // namespace

void main_process(Request& request, Call_params& params) {
    VMethodFrame* caller = &calling_frame(request);
    Value& first = params[0];
    bool first_is_body = first.to_string() || is_code_value(first);
    Value& target = first_is_body ? caller->self() : first;
    int body_index = first_is_body ? 0 : 1;
    if (body_index >= params.count())
        params.fail(body_index, "body must be code");
    VStateless_class* target_class = target.class_of();
    if (!target_class)
        throw Exception("zorvel.runtime", nullptr, "no target class");

    Method* main = compile_body(request, params, *target_class, body_index);
    if (!main)
        return;
    VMethodFrame frame(*main, caller, target);
    frame.bind_no_params();
    request.call_in_frame(frame);
    request.write_context()->write_outcome(frame.outcome());
}
