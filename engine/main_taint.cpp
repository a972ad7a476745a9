// taint, untaint and apply-taint of MAIN: they mark text with a language
// named by the script, or escape it now.
#include "core/exception.h"
#include "core/language.h"
#include "core/string.h"
#include "engine/call_params.h"
#include "engine/main_operators.h"
#include "engine/request.h"

namespace {

// The language named by parameter 1 when the call has two parameters, else
// fallback.
Language chosen_language(Call_params& params, Language fallback) {
    // With one parameter, index 0 is the body itself, so it must not be read as a language name.
    if (params.count() < 2)
        return fallback;
    const String& name = params.as_string(0, "lang must be string");
    Language language = language_by_name(name);
    // Zero means the name is unknown; the name goes into the exception as its source.
    if (!language)
        throw Exception("zorvel.runtime", &name, "invalid taint language");
    return language;
}

}  // namespace

void main_untaint(Request& request, Call_params& params) {
    Language language = chosen_language(params, L_AS_IS);
    int body_index = params.count() - 1;
    Value& body = params.check_junction(body_index, true, "body must be code");
    // Set before the body runs, so that code inside it which asks request.language(), such as a
    // nested taint, gets the chosen language.
    Language_guard scope(request, language);
    Outcome outcome = request.evaluate(body, true);
    WContext& context = *request.write_context();
    // An outcome without text carries a value instead, and either one is written with the same
    // language.
    if (outcome.text)
        context.append_string(*outcome.text, language);
    else
        context.write_any(*outcome.value, language);
}

void main_taint(Request& request, Call_params& params) {
    Language language = chosen_language(params, L_TAINTED);
    const String& body = params.as_string(params.count() - 1, "body must not be code");
    // The marks go into a new string because the parameter's own text is const and may be in use
    // elsewhere.
    String& marked = *new String();
    body.append_into(marked, language, true);
    request.write_context()->append_string(marked, request.language());
}

void main_apply_taint(Request& request, Call_params& params) {
    Language language = chosen_language(params, L_AS_IS);
    const String& body = params.as_string(params.count() - 1, "body must be string");
    String::Chars escaped = String::untaint(body, language, nullptr, &request.charsets());
    // The text is already escaped for the chosen language, so it is appended as it is, not with
    // request.language() as taint does.
    request.write_context()->append_string(*new String(escaped, L_AS_IS), keep_appended);
}
