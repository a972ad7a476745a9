// The entry points of escaping by language: String::untaint walks the
// language runs of a String and escapes each by its letter (tainted runs by
// the caller's language), String::escape_forced escapes the whole text in
// one language, and String::untaint_to_client_cstr makes flat page text in
// the client charset. The run rules are in core/untaint_rules.cpp.
#include "core/untaint.h"

#include "core/charset.h"
#include "core/exception.h"

Untaint_state::Untaint_state(const String& source, Language tainted_language, SQL_Link* connection,
                             const Charset_context* context)
    : tainted_language(tainted_language),
      connection(connection),
      context(context),
      source(&source),
      run_start(0),
      whitespace(true),
      error(nullptr) {
    CORD_ec_init(output);
    CORD_set_pos(cursor, source.body(), 0);
}

namespace {

int untaint_run(char letter, size_t length, void* data) {
    Untaint_state& state = *static_cast<Untaint_state*>(data);
    return untaint_fragment(translated_letter(Language(letter), state.tainted_language), length, state);
}

// The output of a finished walk; a failed run's message is raised instead,
// without type or source, and the output built so far is dropped.
String::Chars finish(Untaint_state& state) {
    if (state.error)
        throw Exception(nullptr, nullptr, "%s", state.error);
    return String::Chars(CORD_ec_to_cord(state.output));
}

}  // namespace

String::Chars String::untaint(const String& source, Language tainted_language, SQL_Link* connection,
                              const Charset_context* context) {
    if (source.is_empty())
        return Chars();
    Untaint_state state(source, tainted_language, connection, context);
    source.langs().for_each_run(source.byte_length(), untaint_run, &state);
    return finish(state);
}

String::Chars String::escape_forced(const String& source, Language language, SQL_Link* connection,
                                    const Charset_context* context) {
    if (source.is_empty())
        return Chars();
    Untaint_state state(source, language, connection, context);
    untaint_fragment(language, source.byte_length(), state);
    return finish(state);
}

const char* String::untaint_to_client_cstr(const String& source, Language tainted_language,
                                           const Charset_context* context, size_t* length) {
    Chars result = untaint(source, tainted_language, nullptr, context);
    if (context && context->source != context->client)
        result = Charset::transcode_body(result, *context->source, *context->client);
    size_t result_length = result.length();
    if (length)
        *length = result_length;
    return CORD_to_const_char_star(result.body(), result_length);
}
