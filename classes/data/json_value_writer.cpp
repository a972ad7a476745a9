// The value writer and the hash writer of json:string.
#include "classes/data/json_value_writer.h"

#include <cstring>

#include "core/exception.h"
#include "core/vstring.h"
#include "engine/junction.h"
#include "engine/method.h"
#include "engine/method_frame.h"
#include "engine/request.h"

namespace {

const int indent_cache_size = 100;
// The 100th nested non-empty hash is refused.
const int json_nesting_limit = 99;

// Calls the serialiser method with the key, the value and the options
// value; its outcome's text, with its own languages, is the JSON.
const String& serialised_text(Junction& serialiser, Value& value, const String::Chars* key, Json_options& options) {
    Request& request = *options.request;
    Method& method = const_cast<Method&>(*serialiser.method());
    VMethodFrame frame(method, request.method_frame(), *serialiser.self());
    const String& key_text = key ? *new String(*key, L_JSON) : *new String();
    Value* parameters[3] = {new VString(key_text), &value,
                            options.options_value ? options.options_value : &shared_vvoid()};
    frame.bind_params(parameters, 3);
    request.call_in_frame(frame);
    Outcome outcome = frame.outcome();
    return outcome.text ? *outcome.text : outcome.value->string_or_throw();
}

// Raises the JSON nesting counter for one non-empty hash being written and
// lowers it again when the hash is written.
int enter_json_nesting(Request& request) {
    int nesting = request.json_nesting();
    request.set_json_nesting(nesting + 1);
    if (nesting == json_nesting_limit) {
        request.set_json_nesting(0);
        throw Exception("zorvel.runtime", nullptr, "call canceled - endless json recursion detected");
    }
    return nesting;
}

void leave_json_nesting(Request& request) {
    if (request.json_nesting() > 0)
        request.set_json_nesting(request.json_nesting() - 1);
}

const String& hash_text(const HashStringValue& hash, Json_options& options) {
    if (hash.count() == 0)
        return *new String("{}", L_AS_IS);
    Request& request = *options.request;
    int nesting = enter_json_nesting(request);
    String& result = *new String("{\n", L_AS_IS);
    const char* first_separator = "\"";
    const char* separator = ",\n\"";
    if (options.indent) {
        const char* member_indent = json_indent_text(nesting + 1);
        options.indent = member_indent;
        size_t length = strlen(member_indent);
        char* first = safe_malloc_text(length + 2);
        memcpy(first, member_indent, length);
        memcpy(first + length, "\"", 2);
        char* later = safe_malloc_text(length + 4);
        memcpy(later, ",\n", 2);
        memcpy(later + 2, member_indent, length);
        memcpy(later + 2 + length, "\"", 2);
        first_separator = first;
        separator = later;
    }
    for (const HashStringValue::Pair* pair = hash.first(); pair; pair = pair->next) {
        result.append_cstr(pair == hash.first() ? first_separator : separator, L_AS_IS);
        String::Chars key(pair->key);
        const String& value = json_value_text(*pair->value, &key, options);
        String(key, L_JSON).append_into(result, keep_appended);
        result.append_text("\":", 2, L_AS_IS);
        value.append_into(result, keep_appended);
    }
    if (options.indent) {
        const char* closing_indent = json_indent_text(nesting);
        options.indent = closing_indent;
        result.append_text("\n", 1, L_AS_IS);
        result.append_cstr(closing_indent, L_AS_IS);
        result.append_text("}", 1, L_AS_IS);
    } else {
        result.append_text("\n}", 2, L_AS_IS);
    }
    leave_json_nesting(request);
    return result;
}

// The serialiser registered for the value's type, null when none.
Junction* serialiser_for(Value& value, const Json_options& options) {
    if (!options.serialisers)
        return nullptr;
    Value* method = options.serialisers->get(String::Chars(value.type_name(), 0));
    return method ? method->to_junction() : nullptr;
}

}  // namespace

const char* json_indent_text(int n) {
    static const char* texts[indent_cache_size];
    if (!texts[n]) {
        char* text = static_cast<char*>(GC_MALLOC_ATOMIC_UNCOLLECTABLE(static_cast<size_t>(n) + 1));
        if (!text)
            report_out_of_memory("allocate clean", static_cast<size_t>(n) + 1);
        memset(text, '\t', static_cast<size_t>(n));
        text[n] = 0;
        texts[n] = text;
    }
    return texts[n];
}

const String& json_value_text(Value& value, const String::Chars* key, Json_options& options) {
    if (Junction* serialiser = serialiser_for(value, options))
        return serialised_text(*serialiser, value, key, options);
    if (HashStringValue* hash = value.to_hash())
        return hash_text(*hash, options);
    return value.to_json(options);
}
