// The match method of the string class. With a pattern (a regex value, or
// a text compiled into a temporary regex for the call) and options it
// either searches, giving the table of matches or their count, or
// replaces each match with the text of code or a string, running a default
// code when nothing matched. The output language is keep_appended while it
// runs, so that every piece keeps the languages it came with.
#include "classes/data/string_match.h"

#include "classes/data/vregex.h"
#include "classes/data/vtable.h"
#include "core/charset.h"
#include "core/exception.h"
#include "core/table.h"
#include "core/vint.h"
#include "engine/call_params.h"
#include "engine/junction.h"
#include "engine/method_frame.h"
#include "engine/request.h"

namespace {

// The search: every row goes into the table.
void collect_row(Table& table, Table_row* row, size_t, size_t, size_t, size_t, void*) {
    if (row)
        table.push(row);
}

// What the replacing row function works with.
struct Replace_state {
    Request& request;
    const String& source;
    String& result;
    // The replacement: code to run for each match, else a text (null:
    // nothing) put in literally.
    Value* code;
    const String* text;
};

const String& match_variable_name() {
    static const String* made = new String("match", L_CLEAN);
    return *made;
}

// Runs the replacement code with the match's one-row table in the variable
// "match" of the code's method frame, whose previous value is put back
// afterwards, also when the code fails. Gives the text the code produced.
const String& run_replacement_code(Request& request, Value& code, Table& match_table, Table_row& row) {
    // A table of its own for each match, so that code which keeps $match
    // keeps that match.
    Table& current = *new Table(match_table, Table_options());
    current.push(&row);
    Outcome outcome;
    // A code block whose frame has ended has no variables: evaluating it
    // reports that it is dead.
    if (VMethodFrame* frame = code.to_junction()->method_frame()) {
        const String& name = match_variable_name();
        Value* saved = frame->read_element(name);
        request.write_element(*frame, name, new VTable(current));
        try {
            outcome = request.evaluate(code, true);
        } catch (...) {
            request.write_element(*frame, name, saved);
            throw;
        }
        request.write_element(*frame, name, saved);
    } else {
        outcome = request.evaluate(code, true);
    }
    return outcome.text_or_throw();
}

// The replacement: the text before each match, then the match's
// replacement; at the end, the rest of the text.
void replace_row(Table& table, Table_row* row, size_t previous_end, size_t match_begin, size_t match_end,
                 size_t length, void* data) {
    Replace_state& state = *static_cast<Replace_state*>(data);
    if (!row) {
        if (match_end < length)
            state.source.mid(match_end, length).append_into(state.result, keep_appended);
        return;
    }
    if (previous_end < match_begin)
        state.source.mid(previous_end, match_begin).append_into(state.result, keep_appended);
    if (state.code)
        run_replacement_code(state.request, *state.code, table, *row).append_into(state.result, keep_appended);
    else if (state.text)
        state.text->append_into(state.result, keep_appended);
}

// The replacement parameter: code into code, a string's text into text
// (an empty one or void: none).
void take_replacement(Value& replacement, Value*& code, const String*& text) {
    code = nullptr;
    text = nullptr;
    if (is_code_value(replacement)) {
        code = &replacement;
        return;
    }
    if (!replacement.holds_string())
        throw Exception("zorvel.runtime", nullptr, "replacement option should be junction or string");
    const String* replacement_text = replacement.to_string();
    if (replacement_text && !replacement_text->is_empty())
        text = replacement_text;
}

void search(Request& request, const String& source, VRegex& regex) {
    int match_count = 0;
    Table* table = source.match(regex, collect_row, nullptr, match_count);
    if (table)
        request.write_result(*new VTable(*table));
    else
        request.write_result(*new VInt(match_count));
}

void replace(Request& request, Call_params& params, const String& source, VRegex& regex) {
    Replace_state state{request, source, *new String(), nullptr, nullptr};
    take_replacement(params[2], state.code, state.text);
    Value* default_code = params.count() > 3 ? &params.check_junction(3, true, "default value must be code") : nullptr;
    int match_count = 0;
    source.match(regex, replace_row, &state, match_count);
    if (match_count == 0 && default_code) {
        request.evaluate_into_context(*default_code);
        return;
    }
    request.write_context()->append_string(state.result, keep_appended);
}

}  // namespace

void string_match(Request& request, Call_params& params) {
    Value& pattern = params.check_junction(0, false, "regexp must not be code");
    Value* options = params.count() > 1 ? &params.check_junction(1, false, "options must not be code") : nullptr;
    Temp_regex temporary;
    VRegex* regex;
    if (VRegex::is(pattern)) {
        if (options && options->defined())
            throw Exception("zorvel.runtime", nullptr, "you can not specify regex-object and options together");
        regex = static_cast<VRegex*>(&pattern);
    } else {
        const String& pattern_text = pattern.string_or_throw();
        const String* options_text = options ? &options->string_or_throw() : nullptr;
        temporary.reset(new VRegex());
        regex = temporary.get();
        regex->set(*request.charsets().source, pattern_text, options_text);
        regex->compile();
        regex->study();
    }
    Language_guard language(request, keep_appended);
    const String& source = request.current_self().string_or_throw();
    if (params.count() < 3)
        search(request, source, *regex);
    else
        replace(request, params, source, *regex);
}
