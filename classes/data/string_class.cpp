// The string class: the methods of text values (and, through the void class
// that derives from it, of empty values). Conversions to numbers, cutting by
// character positions, searching, case, trimming, dictionary replacement,
// formatting and the single-value sql live here; splitting, saving and the
// encodings have files of their own (string_split.cpp, string_save.cpp,
// string_codec.cpp), match is in string_match.cpp.
#include "classes/data/string_class.h"

#include "classes/data/sql_query_value.h"
#include "classes/data/string_match.h"
#include "classes/data/string_natives.h"
#include "core/charset.h"
#include "core/dictionary.h"
#include "core/exception.h"
#include "core/number_text.h"
#include "core/table.h"
#include "core/text_format.h"
#include "core/value_classes.h"
#include "core/vbool.h"
#include "core/vdouble.h"
#include "core/vint.h"
#include "core/vstring.h"
#include "engine/builtin_classes.h"
#include "engine/call_params.h"
#include "engine/request.h"

const String& self_text(Request& request) {
    const String* text = request.current_self().to_string();
    return text ? *text : *new String();
}

const Charset& source_charset(Request& request) { return *request.charsets().source; }

void write_string_result(Request& request, const String& result) {
    request.write_context()->append_string(result, request.language());
}

namespace {

// Self's flat text for the number conversions, which refuse an empty self.
const char* text_to_convert(const String& self) {
    if (self.is_empty())
        throw Exception("zorvel.runtime", nullptr, "unable to convert empty string without default specified");
    return self.flatten();
}

void string_length(Request& request, Call_params&) {
    request.write_result(*new VDouble(static_cast<double>(self_text(request).length(source_charset(request)))));
}

// The conversions take a default only once converting self failed, so that
// a default is not evaluated when self converts: converts self, or, when
// that raises and the call has a default, gives what from_default makes of
// it; without a default the error goes on.
template <typename Convert, typename From_default>
auto converted_or_default(Call_params& params, Convert convert, From_default from_default) -> decltype(convert()) {
    try {
        return convert();
    } catch (const Exception&) {
        if (!params.count())
            throw;
    }
    return from_default();
}

void string_int(Request& request, Call_params& params) {
    const String& self = self_text(request);
    int result = converted_or_default(
        params, [&] { return text_to_int(text_to_convert(self), &self); },
        [&] { return params.to_int(request, 0, "default must be int"); });
    request.write_result(*new VInt(result));
}

void string_double(Request& request, Call_params& params) {
    const String& self = self_text(request);
    double result = converted_or_default(
        params, [&] { return text_to_double(text_to_convert(self), &self); },
        [&] { return params.as_expression(request, 0, "default must be double").to_double(); });
    request.write_result(*new VDouble(result));
}

// A number is true when not 0; a text that is no number may still be the
// word true or false in any case, else the number error goes on.
bool text_to_bool(const String& self, const Charset& charset) {
    const char* text = text_to_convert(self);
    try {
        return text_to_int(text, &self) != 0;
    } catch (const Exception&) {
        const String& lower = self.change_case(charset, String::CHANGE_CASE_LOWER);
        if (name_is(lower, "true"))
            return true;
        if (name_is(lower, "false"))
            return false;
        throw;
    }
}

void string_bool(Request& request, Call_params& params) {
    bool result = converted_or_default(
        params, [&] { return text_to_bool(self_text(request), source_charset(request)); },
        [&] { return params.as_expression(request, 0, "default must be bool").to_bool(); });
    request.write_result(VBool::get(result));
}


// A count or position parameter: an expression giving an int that is not
// negative; negative_format names the parameter in "%s(%d) must be >=0".
size_t count_parameter(Request& request, Call_params& params, int index, const char* message,
                       const char* negative_format) {
    int value = params.to_int(request, index, message);
    if (value < 0)
        throw Exception("zorvel.runtime", nullptr, negative_format, value);
    return static_cast<size_t>(value);
}

size_t n_parameter(Request& request, Call_params& params, int index) {
    return count_parameter(request, params, index, "n must be int", "n(%d) must be >=0");
}

void string_left(Request& request, Call_params& params) {
    size_t n = n_parameter(request, params, 0);
    write_string_result(request, self_text(request).mid_in_charset(source_charset(request), 0, n));
}

void string_right(Request& request, Call_params& params) {
    size_t n = n_parameter(request, params, 0);
    const String& self = self_text(request);
    const Charset& charset = source_charset(request);
    size_t length = self.length(charset);
    if (n >= length) {
        write_string_result(request, self);
        return;
    }
    write_string_result(request, self.mid_in_charset(charset, length - n, length, length));
}

void string_mid(Request& request, Call_params& params) {
    size_t begin = count_parameter(request, params, 0, "p must be int", "p(%d) must be >=0");
    const String& self = self_text(request);
    const Charset& charset = source_charset(request);
    if (params.count() < 2) {
        size_t length = self.length(charset);
        write_string_result(request, self.mid_in_charset(charset, begin, length, length));
        return;
    }
    size_t n = n_parameter(request, params, 1);
    write_string_result(request, self.mid_in_charset(charset, begin, begin + n));
}

void string_pos(Request& request, Call_params& params) {
    const String& substring = params.as_string(0, "substr must not be code");
    size_t start = params.count() > 1 ? n_parameter(request, params, 1) : 0;
    ptrdiff_t found = self_text(request).pos_in_charset(source_charset(request), substring.chars(), start, Language(0));
    request.write_result(*new VInt(static_cast<int32_t>(found)));
}

void string_upper(Request& request, Call_params&) {
    write_string_result(request, self_text(request).change_case(source_charset(request), String::CHANGE_CASE_UPPER));
}

void string_lower(Request& request, Call_params&) {
    write_string_result(request, self_text(request).change_case(source_charset(request), String::CHANGE_CASE_LOWER));
}

// ^string:sql{statement}[options]: the one cell of the statement's result,
// else the default option's text.
void string_sql(Request& request, Call_params& params) {
    Sql_value_result found = sql_query_value(request, params);
    const String* result = found.cell;
    if (!result) {
        if (!found.default_value)
            throw Exception("zorvel.runtime", nullptr, "produced no result, but no default option specified");
        result = &request.evaluate(*found.default_value, true).text_or_throw();
    }
    write_string_result(request, *result);
}

// Builds the dictionary from the table's rows: the first cell is the text to
// find, the second (when there is one) what replaces it.
void string_replace(Request& request, Call_params& params) {
    Value& parameter = params.check_junction(0, false, "param must not be code");
    Table* table = parameter.to_table();
    if (!table)
        throw Exception("zorvel.runtime", nullptr, "parameter must be table");
    Dictionary& dictionary = *new Dictionary(table->count());
    for (Table_row* row : *table) {
        const String& from = row->count() ? *row->get(0) : *new String();
        dictionary.add(from, row->count() > 1 ? row->get(1) : nullptr);
    }
    write_string_result(request, self_text(request).replace(dictionary));
}

void string_normalize(Request& request, Call_params&) { write_string_result(request, self_text(request)); }

String::Trim_kind trim_kind(const String& where) {
    if (where.is_empty() || name_is(where, "both"))
        return String::TRIM_BOTH;
    if (name_is(where, "left") || name_is(where, "start"))
        return String::TRIM_START;
    if (name_is(where, "right") || name_is(where, "end"))
        return String::TRIM_END;
    throw Exception("zorvel.runtime", &where, "'kind' must be one of left, both, right");
}

void string_trim(Request& request, Call_params& params) {
    String::Trim_kind kind = String::TRIM_BOTH;
    if (params.count() > 0)
        kind = trim_kind(params.as_string(0, "'where' must be string"));
    const char* chars = nullptr;
    if (params.count() > 1) {
        const String& given = params.as_string(1, "'chars' must be string");
        if (!given.is_empty())
            chars = given.flatten();
    }
    write_string_result(request, self_text(request).trim(kind, chars, source_charset(request)));
}

Methoded* make_string_class() { return &string_class_object(); }

Builtin_class_provider provider(BUILTIN_STRING, make_string_class);

}  // namespace

MString::MString() : Methoded("string") {
    register_native("length", Method::CT_DYNAMIC, string_length, 0, 0);
    register_native("int", Method::CT_DYNAMIC, string_int, 0, 1);
    register_native("double", Method::CT_DYNAMIC, string_double, 0, 1);
    register_native("bool", Method::CT_DYNAMIC, string_bool, 0, 1);
    register_native("format", Method::CT_DYNAMIC, format_method, 1, 1);
    register_native("left", Method::CT_DYNAMIC, string_left, 1, 1);
    register_native("right", Method::CT_DYNAMIC, string_right, 1, 1);
    register_native("mid", Method::CT_DYNAMIC, string_mid, 1, 2);
    register_native("pos", Method::CT_DYNAMIC, string_pos, 1, 2);
    register_native("split", Method::CT_DYNAMIC, string_split, 1, 3);
    register_native("lsplit", Method::CT_DYNAMIC, string_lsplit, 1, 1);
    register_native("rsplit", Method::CT_DYNAMIC, string_rsplit, 1, 1);
    register_native("match", Method::CT_DYNAMIC, string_match, 1, 4);
    register_native("upper", Method::CT_DYNAMIC, string_upper, 0, 0);
    register_native("lower", Method::CT_DYNAMIC, string_lower, 0, 0);
    register_native("sql", Method::CT_STATIC, string_sql, 1, 2);
    register_native("replace", Method::CT_DYNAMIC, string_replace, 1, 1);
    register_native("save", Method::CT_DYNAMIC, string_save, 1, 2);
    register_native("normalize", Method::CT_DYNAMIC, string_normalize, 0, 0);
    register_native("trim", Method::CT_DYNAMIC, string_trim, 0, 2);
    register_native("base64", Method::CT_ANY, string_base64, 0, 1);
    register_native("js-escape", Method::CT_ANY, string_js_escape, 0, 0);
    register_native("js-unescape", Method::CT_STATIC, string_js_unescape, 1, 1);
}

MString& string_class_object() {
    static MString* made = nullptr;
    if (!made) {
        made = new MString();
        string_class = made;
    }
    return *made;
}

// The format is code or a value with text, trimmed at both ends; its one
// conversion formats the number (an empty format is "%d").
void format_method(Request& request, Call_params& params) {
    double number = request.current_self().to_double();
    const String& format = request.evaluate(params[0], true).text_or_throw();
    const String& trimmed = format.trim(String::TRIM_BOTH, nullptr, source_charset(request));
    const char* formatted = format_double(trimmed.flatten(), number);
    if (!*formatted)
        return;
    request.write_context()->append_string(*new String(formatted, L_CLEAN),
                                           Language(L_CLEAN | (request.language() & optimize_bit)));
}
