// The json class: ^json:parse[text;options] reads JSON text into hashes,
// strings, numbers, bools and voids; ^json:string[value;options] writes any
// value as JSON text, which goes to the output as-is.
//
// parse reads the text as the page would show it in the json language:
// tainted text (a form field, a file read from outside) is escaped first,
// so its quotes arrive as \" and such a document does not parse. Scripts
// untaint outside text before parsing it.
#include "classes/data/json_class.h"

#include <cstring>

#include "classes/data/json_parse_context.h"
#include "classes/data/json_value_writer.h"
#include "classes/data/method_options.h"
#include "core/charset.h"
#include "core/exception.h"
#include "core/json_options.h"
#include "core/vstring.h"
#include "engine/builtin_classes.h"
#include "engine/call_params.h"
#include "engine/junction.h"
#include "engine/method.h"
#include "engine/request.h"

namespace {

const char* const parse_error_texts[] = {
    "unexpected character",  // a stop that records no kind: a ',' after the document
    "invalid char",
    "invalid keyword",
    "invalid escape sequence",
    "invalid unicode sequence",
    "invalid number",
    "nesting depth reached",
    "unbalanced collection",
    "expected key",
    "expected colon",
    "out of memory",
};

// The method junction of a value that is a method declaring exactly
// param_count parameters, else null.
Junction* method_with_params(Value& value, int param_count) {
    // The tests run in this order because the last line calls through the method pointer; code
    // junctions and junctions without a method or self are turned away first.
    Junction* junction = value.to_junction();
    if (!junction || junction->is_code() || !junction->method() || !junction->self())
        return nullptr;
    return junction->method()->param_count() == param_count ? junction : nullptr;
}

Json_parse_settings read_parse_options(Request& request, Call_params& params) {
    Json_parse_settings settings;
    HashStringValue* options = options_hash_param(params, 1);
    if (!options)
        return settings;
    int found = 0;
    if (Value* depth = take_option(*options, "depth", found))
        settings.depth = request.evaluate_to_value(*depth).to_int();
    if (Value* numbers = take_option(*options, "double", found))
        settings.double_numbers = request.evaluate_to_value(*numbers).to_bool();
    if (Value* distinct = take_option(*options, "distinct", found)) {
        // This value is read as a string directly, not through evaluate_to_value as depth and
        // double are.
        const String& text = distinct->string_or_throw();
        if (name_is(text, "first"))
            settings.distinct = JSON_DISTINCT_FIRST;
        else if (name_is(text, "last"))
            settings.distinct = JSON_DISTINCT_LAST;
        else if (name_is(text, "all"))
            settings.distinct = JSON_DISTINCT_ALL;
        else
            throw Exception("zorvel.runtime", &text, "must be 'first', 'last' or 'all'");
    }
    if (Value* method = take_option(*options, "object", found)) {
        settings.object_method = method_with_params(*method, 2);
        if (!settings.object_method)
            throw Exception("zorvel.runtime", nullptr, "$.object must be zorvel method with 2 parameters");
    }
    check_options_count(*options, found);
    return settings;
}

void json_parse(Request& request, Call_params& params) {
    const String& source = params.as_string(0, "json must be string");
    Json_parse_settings settings = read_parse_options(request, params);
    const Charset_context& charsets = request.charsets();
    // Null means no conversion is needed, either because the source charset is UTF-8 or because
    // none is set.
    const Charset* source_charset = charsets.source && !charsets.source->is_utf8() ? charsets.source : nullptr;
    Json_parse_context context(request, settings, source_charset);
    Json_parse_outcome outcome;
    const String::Langs& langs = source.langs();
    // The direct path needs all of this: no charset conversion, and one language, clean or as-is,
    // over the whole text. A text of mixed languages takes the other branch even if each of its
    // parts is clean or as-is.
    if (!source_charset && !langs.is_rope() && (langs.letter() == L_CLEAN || langs.letter() == L_AS_IS)) {
        // Escaping leaves clean and as-is text as it is: it is read where
        // it lies.
        outcome = context.parse_rope(source.body(), source.byte_length());
    } else {
        String::Chars flat = String::untaint(source, L_JSON, nullptr, &charsets);
        const char* text = flat.flatten();
        size_t length = flat.length();
        if (source_charset) {
            Text_buffer converted = source_charset->transcodeToUTF8(text, length);
            // Text and length must change together, since conversion can lengthen the text: an é
            // that is one byte in windows-1252 takes two in UTF-8.
            text = converted.text;
            length = converted.length;
        }
        outcome = context.parse(text, length);
    }
    if (outcome.failed) {
        // The error kind is used as an index, so parse_error_texts must stay in the order of the
        // kinds' numbers, with 0 for a stop that recorded none.
        const char* kind = parse_error_texts[outcome.error_kind];
        if (outcome.at_end)
            throw Exception("json.parse", nullptr, "%s at the end", kind);
        // The offset counts bytes of the text handed to the parser, after any escaping and
        // conversion, so it can be larger than the position in the script's own string.
        throw Exception("json.parse", nullptr, "%s at byte %d", kind, static_cast<int>(outcome.offset));
    }
    // A parse can succeed without a value, and then nothing is written.
    if (outcome.value)
        request.write_result(*outcome.value);
}

// A format option: the index of text among names, else the error.
int format_index(const String& text, const char* const* names, int count, const char* message) {
    // The index returned is cast straight to a format enum, so each names list must follow its
    // enum's order: "object" among "array", "object", "compact" gives Table_format 1.
    for (int index = 0; index < count; ++index)
        if (name_is(text, names[index]))
            return index;
    throw Exception("zorvel.runtime", &text, "%s", message);
}

// One option of string; false when the name and value make no option.
bool take_string_option(Request& request, Json_options& settings, const String& name, Value& value) {
    // The order of the tests decides what an option means. The two switches accept any kind of
    // value, a string value must belong to date, table or file, and a method under any other name
    // becomes a serialiser. A method given as date therefore registers a serialiser named date and
    // leaves the date format alone.
    const char* key = name.flatten();
    if (strcmp(key, "skip-unknown") == 0) {
        settings.skip_unknown = request.evaluate_to_value(value).to_bool();
        return true;
    }
    if (strcmp(key, "indent") == 0) {
        // The pointer itself is the switch: an empty string turns indenting on, null turns it off.
        settings.indent = request.evaluate_to_value(value).to_bool() ? "" : nullptr;
        return true;
    }
    if (value.holds_string()) {
        const String& text = *value.to_string();
        if (strcmp(key, "date") == 0) {
            static const char* const names[] = {"sql-string", "gmt-string", "unix-timestamp"};
            settings.date_format = Json_options::Date_format(
                format_index(text, names, 3, "must be 'sql-string', 'gmt-string' or 'unix-timestamp'"));
            return true;
        }
        if (strcmp(key, "table") == 0) {
            static const char* const names[] = {"array", "object", "compact"};
            settings.table_format =
                Json_options::Table_format(format_index(text, names, 3, "must be 'array', 'object' or 'compact'"));
            return true;
        }
        if (strcmp(key, "file") == 0) {
            static const char* const names[] = {"base64", "text"};
            settings.file_format =
                Json_options::File_format(1 + format_index(text, names, 2, "must be 'base64' or 'text'"));
            return true;
        }
        return false;
    }
    if (!value.to_junction())
        return false;
    // A code junction also gets this far, and fails here because method_with_params refuses code.
    if (!method_with_params(value, 3))
        throw Exception("zorvel.runtime", nullptr, "$.%s must be zorvel method with 3 parameters", key);
    // The hash is made for the first serialiser, so it stays null when the options name none.
    if (!settings.serialisers)
        settings.serialisers = new HashStringValue();
    settings.serialisers->put(name.chars(), &value);
    return true;
}

void read_string_options(Request& request, Call_params& params, Json_options& settings) {
    HashStringValue* options = options_hash_param(params, 1);
    if (!options)
        return;
    settings.options_value = &params[1];
    int taken = 0;
    // The pairs are walked, not looked up by name as in parse, because a serialiser's option can
    // have any name. With indent and an unknown name holding a string, taken ends at 1 for a hash
    // of 2.
    for (const HashStringValue::Pair* pair = options->first(); pair; pair = pair->next)
        if (take_string_option(request, settings, *new String(String::Chars(pair->key), L_CLEAN), *pair->value))
            ++taken;
    check_options_count(*options, taken);
}

void json_string(Request& request, Call_params& params) {
    Json_options settings;
    settings.request = &request;
    read_string_options(request, params, settings);
    String::Chars json = json_text(params[0], settings);
    // Marking the text as-is keeps its quotes and backslashes from being escaped again on output.
    request.write_context()->append_string(*new String(json, L_AS_IS), keep_appended);
}

Methoded* make_json_class() { return &json_class(); }

// Constructing this object ties BUILTIN_JSON to the function above; the class itself is not built
// until that function is called.
Builtin_class_provider provider(BUILTIN_JSON, make_json_class);

}  // namespace

MJson::MJson() : Methoded("json") {
    // Both methods need at least one argument, so params[0] can be read without a check; the
    // second, the options, may be left out.
    register_native("parse", Method::CT_STATIC, json_parse, 1, 2);
    register_native("string", Method::CT_ANY, json_string, 1, 2);
}

MJson& json_class() {
    // The static is initialised on the first call, so every caller shares one object, which is
    // never deleted here.
    static MJson* made = new MJson();
    return *made;
}
