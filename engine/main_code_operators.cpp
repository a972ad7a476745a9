// MAIN's operators that catch and raise exceptions, take in other files and
// evaluate expressions: try, throw, use and eval. process and connect have
// files of their own.
#include "core/exception.h"
#include "core/charset.h"
#include "core/charset_registry.h"
#include "core/string.h"
#include "core/text_format.h"
#include "core/value.h"
#include "core/vstring.h"
#include "engine/call_params.h"
#include "engine/calling_frame.h"
#include "engine/main_operators.h"
#include "engine/method.h"
#include "engine/method_frame.h"
#include "engine/request.h"
#include "engine/run_with_catch.h"

namespace {

// The text of an element of throw's hash, null when the hash lacks it.
const String* hash_text(HashStringValue& hash, const char* key) {
    Value* value = hash.get(String::Chars(key, 0));
    return value ? &value->string_or_throw() : nullptr;
}

// Runs the finally code whole even when the body asked a loop to break or
// go on: that request waits while the finally code runs, unless the finally
// code makes its own.
Outcome run_finally(Request& request, Value& finally_code) {
    int pending_skip = request.loop_skip();
    request.set_loop_skip(Request::SKIP_NONE);
    Outcome outcome = request.evaluate(finally_code, true);
    if (request.loop_skip() == Request::SKIP_NONE)
        request.set_loop_skip(pending_skip);
    return outcome;
}

}  // namespace

void main_try(Request& request, Call_params& params) {
    Value& body = params.check_junction(0, true, "body_code must be code");
    Value& catch_code = params.check_junction(1, true, "catch_code must be code");
    Value* finally_code = params.count() > 2 ? &params.check_junction(2, true, "finally_code must be code") : nullptr;

    Catch_result result;
    try {
        result = run_with_catch(request, evaluate_in_code_frame, body, &catch_code, true);
        if (result.handled_string)
            throw Exception("zorvel.runtime", result.handled_string,
                            "catch block must set $exception.handled to some boolean value, not string");
    } catch (...) {
        // The finally code runs for every kind of exception; its output is
        // dropped with the failure.
        if (finally_code)
            run_finally(request, *finally_code);
        throw;
    }
    if (!finally_code) {
        request.write_context()->write_outcome(result.outcome);
        return;
    }
    Outcome finally_outcome = run_finally(request, *finally_code);
    request.write_context()->write_outcome(result.outcome);
    request.write_context()->write_outcome(finally_outcome);
}

void main_throw(Request&, Call_params& params) {
    if (params.count() == 1 && !params[0].holds_string()) {
        HashStringValue* hash = params[0].to_hash();
        if (!hash)
            throw Exception("zorvel.runtime", nullptr, "one-param version has hash or string param");
        const String* type = hash_text(*hash, "type");
        const String* source = hash_text(*hash, "source");
        const String* comment = hash_text(*hash, "comment");
        throw Exception(type ? type->flatten() : nullptr, source, "%s", comment ? comment->flatten() : "");
    }
    const String& type = params.as_string(0, "type must be string");
    const String* source = params.count() > 1 ? &params.as_string(1, "source must be string") : nullptr;
    const String* comment = params.count() > 2 ? &params.as_string(2, "comment must be string") : nullptr;
    throw Exception(type.flatten(), source, "%s", comment ? comment->flatten() : "");
}

void main_use(Request& request, Call_params& params) {
    const String& name = params.as_string(0, "file name must not be code");
    const String* current_file = request.method_file(calling_frame(request).method());
    request.use_file(*request.main_class(), name, current_file ? current_file->flatten() : nullptr);
}

void main_eval(Request& request, Call_params& params) {
    // A constant expression arrives already evaluated; code is evaluated
    // without a code frame.
    Value& number = params.as_expression(request, 0, "need expression").to_expr_operand(false);
    if (params.count() < 2) {
        request.write_result(number);
        return;
    }
    const Charset* charset = request.charsets().source;
    const String& format = params.as_string(1, "fmt must be string")
                               .trim(String::TRIM_BOTH, nullptr, charset ? *charset : Charset_registry::utf8());
    if (format.is_empty()) {
        request.write_result(number);
        return;
    }
    const char* text = format_double(format.flatten(), number.to_double());
    if (*text)
        request.write_context()->append_string(
            *new String(text, Language(L_CLEAN | (request.language() & optimize_bit))), keep_appended);
}
