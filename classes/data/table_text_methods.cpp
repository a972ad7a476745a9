// The table methods that turn text into tables and back: create (alias set)
// from script text or as a copy of another table, load and save of table
// text files, and append of one row of text. The constructors build the new
// table completely and only then give it to self, so a failure leaves self's
// table as it was.
#include <string>

#include "classes/data/table_methods.h"
#include "classes/data/table_text_file.h"
#include "classes/data/vtable.h"
#include "core/exception.h"
#include "core/file_access.h"
#include "engine/call_params.h"
#include "engine/request.h"

namespace {

const char* const options_message = "additional params must be hash";

const String& separator_name() {
    static const String& made = *new String("separator", L_CLEAN);
    return made;
}

const String& encloser_name() {
    static const String& made = *new String("encloser", L_CLEAN);
    return made;
}

// The one byte of a separator or encloser option; anything longer or
// shorter raises message with the value as source.
char one_character(Value& value, const char* message) {
    const String& text = value.string_or_throw();
    if (text.byte_length() != 1)
        throw Exception("zorvel.runtime", &text, message);
    return text.flatten()[0];
}

// Reads separator (and encloser where allow_encloser) from options into
// format; gives the number of keys it read.
int read_text_format(HashStringValue& options, Table_text_format& format, bool allow_encloser) {
    int read = 0;
    if (Value* separator = options.get(separator_name().chars())) {
        ++read;
        format.separator = one_character(*separator, "separator must be one character long");
    }
    if (Value* encloser = options.get(encloser_name().chars())) {
        if (!allow_encloser)
            throw Exception("zorvel.runtime", nullptr, "encloser not supported for table::create yet");
        ++read;
        format.encloser = one_character(*encloser, "encloser must be one character long");
    }
    return read;
}

// The options parameter at index, null when the call has none; code fails
// with "additional params must be hash".
Value* options_parameter(Call_params& params, int index) {
    if (params.count() <= index)
        return nullptr;
    if (is_code_value(params[index]))
        params.fail(index, options_message);
    return &params[index];
}

// The text of a body or value evaluated with the request's language set to
// keep_appended, so that its pieces keep their own languages.
const String& evaluated_text(Request& request, Value& body) {
    Language_guard language(request, keep_appended);
    return request.evaluate(body, true).text_or_throw();
}

// The pieces of line between the accepted occurrences of separator: only
// separators in clean or as-is text count.
Table_row& split_line(const String& line, char separator) {
    Table_row& cells = *new Table_row();
    const char delimiter[2] = {separator, 0};
    size_t position = 0;
    line.split_by_cstr(cells, position, delimiter, L_AS_IS);
    return cells;
}

// create from a table: the source's rows chosen by the options, sharing the
// columns and the rows.
void create_copy(Request& request, Call_params& params, VTable& self, Table& source) {
    bool found;
    Table_options options = read_table_options(request, params, 1, source, found);
    if (params.count() != 1 + (found ? 1 : 0))
        throw Exception("zorvel.runtime", nullptr, "too many parameters");
    self.set_table(*new Table(source, options));
}

// create from text: the first line names the columns (unless nameless),
// every other non-empty line is a row.
void create_from_text(Request& request, Call_params& params, VTable& self) {
    bool nameless = false;
    int body_index = 0;
    if (params.count() >= 2 && !is_code_value(params[0])) {
        if (const String* word = params[0].to_string()) {
            if (!name_is(*word, "nameless"))
                throw Exception("zorvel.runtime", word,
                                "table::create called with more then 1 param, first param may be only 'nameless'");
            nameless = true;
            body_index = 1;
        }
    }
    Table_text_format format;
    if (Value* options = options_parameter(params, body_index + 1))
        if (HashStringValue* hash = options->to_hash())
            read_text_format(*hash, format, false);
    Value& body = params.check_junction(body_index, true, "body must be code");
    const String& text = evaluated_text(request, body);

    Array<const String*> lines;
    size_t position = 0;
    text.split_by_cstr(lines, position, "\n", L_AS_IS);
    size_t first_row = 0;
    Table_columns* columns = nullptr;
    if (!nameless) {
        columns = &split_line(*lines.get(0), format.separator);
        first_row = 1;
    }
    Table& table = *new Table(columns, 3);
    for (size_t i = first_row; i < lines.count(); ++i)
        if (!lines.get(i)->is_empty())
            table.push(&split_line(*lines.get(i), format.separator));
    self.set_table(table);
}

}  // namespace

void table_create(Request& request, Call_params& params) {
    VTable& self = self_vtable(request);
    if (Table* source = params[0].to_table()) {
        create_copy(request, params, self, *source);
        return;
    }
    create_from_text(request, params, self);
}

void table_load(Request& request, Call_params& params) {
    VTable& self = self_vtable(request);
    const String* word = is_code_value(params[0]) ? nullptr : params[0].to_string();
    bool nameless = params.count() >= 2 && word && name_is(*word, "nameless");
    int name_index = nameless ? 1 : 0;
    const String& file_name = params.as_string(name_index, "file name must be string");
    Value* given = options_parameter(params, name_index + 1);
    HashStringValue* options = given ? given->to_hash() : nullptr;
    Table_text_format format;
    if (options)
        read_text_format(*options, format, true);
    // The file reader checks the option keys; it hands back a fresh buffer
    // that the table reader cuts in place and the cells then point into.
    File_read_outcome file =
        zv_load_file(request, request.charsets(), request.disk_path(file_name), true, options, true);
    self.set_table(read_table_text(file.data, format, nameless));
}

void table_save(Request& request, Call_params& params) {
    const String& first = params.as_string(0, "first argument must not be code");
    bool append = false;
    Table_text_header header = TABLE_TEXT_HEADER;
    int name_index = 0;
    if (name_is(first, "append") && params.count() >= 2) {
        append = true;
        name_index = 1;
    } else if (name_is(first, "nameless") && params.count() >= 2) {
        header = TABLE_TEXT_NO_HEADER;
        name_index = 1;
    }
    const String& path = request.disk_path(params.as_string(name_index, "file name must not be code"));

    Table_text_format format;
    int options_index = name_index + 1;
    Value* options = options_parameter(params, options_index);
    if (options && options->defined() && !options->holds_string()) {
        HashStringValue* hash = options->to_hash();
        if (!hash)
            throw Exception("zorvel.runtime", nullptr,
                            "additional params must be hash (did you spell mode parameter correctly?)");
        if (read_text_format(*hash, format, true) != hash->count())
            throw Exception("zorvel.runtime", nullptr, "called with invalid option");
    }
    if (params.count() > options_index + 1)
        throw Exception("zorvel.runtime", nullptr, "bad mode (must be nameless or append)");

    const Table& table = self_table(request);
    if (append && zv_file_readable(path))
        header = TABLE_TEXT_NO_HEADER;
    std::string text;
    write_table_text(text, table, format, header);
    zv_write_file(request.charsets(), path, text.data(), text.size(), true, append);
}

void table_append(Request& request, Call_params& params) {
    self_table(request).push(&split_line(evaluated_text(request, params[0]), '\t'));
}
