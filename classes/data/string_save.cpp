// Saving a string to a file: ^s.save[file], ^s.save[file;options] with the
// options charset and append, and ^s.save[append;file]. The text is written
// as it would be as is: tainted parts unescaped, parts marked for SQL quoted
// through the current connection.
#include "classes/data/string_natives.h"
#include "core/charset.h"
#include "core/charset_registry.h"
#include "core/exception.h"
#include "core/file_access.h"
#include "core/value.h"
#include "engine/call_params.h"
#include "engine/request.h"

namespace {

struct Save_request {
    const String* file_name = nullptr;
    bool append = false;
    const Charset* charset = nullptr;
};

// Reads the options hash; every key must be one of charset and append.
void read_save_options(Request& request, HashStringValue& options, Save_request& save) {
    int recognised = 0;
    if (Value* charset = options.get(String::Chars("charset", 0))) {
        const String& name =
            charset->string_or_throw().change_case(source_charset(request), String::CHANGE_CASE_UPPER);
        save.charset = &Charset_registry::get(name.chars());
        ++recognised;
    }
    if (Value* append = options.get(String::Chars("append", 0))) {
        save.append = append->to_bool();
        ++recognised;
    }
    if (recognised != static_cast<int>(options.count()))
        throw Exception("zorvel.runtime", nullptr, "called with invalid option");
}

// The file name parameter at index, which must be text.
const String& file_name_parameter(Call_params& params, int index) {
    return params.as_string(index, "file name must be string");
}

// The three forms, told apart by the second parameter: none, a hash of
// options, or the file name after the mode "append".
Save_request read_save_request(Request& request, Call_params& params) {
    Save_request save;
    if (params.count() < 2) {
        save.file_name = &file_name_parameter(params, 0);
        return save;
    }
    Value& second = params.check_junction(1, false, "second parameter should be string or hash");
    if (HashStringValue* options = second.to_hash()) {
        read_save_options(request, *options, save);
        save.file_name = &file_name_parameter(params, 0);
        return save;
    }
    const String& mode = params.as_string(0, "mode must be string");
    if (!name_is(mode, "append"))
        throw Exception("zorvel.runtime", &mode, "unknown mode, must be 'append'");
    save.append = true;
    save.file_name = &file_name_parameter(params, 1);
    return save;
}

}  // namespace

void string_save(Request& request, Call_params& params) {
    Save_request save = read_save_request(request, params);
    const String& path = request.disk_path(*save.file_name);
    String::Chars text = String::untaint(self_text(request), L_AS_IS, request.sql_link(), nullptr);
    size_t length = text.length();
    const char* data = text.flatten();
    zv_write_file(request.charsets(), path, data, length, true, save.append, save.charset);
}
