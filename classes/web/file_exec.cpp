// The exec and cgi methods of the file class: the parameters (mode, program,
// environment hash, arguments), the child's environment built from ours, the
// request and the script's hash, the run through zv_exec_program, and the
// output as a file value (cgi: its header block split off into fields).
#include "classes/web/file_exec.h"

#include <cstring>

#include "classes/web/vfile.h"
#include "core/charset.h"
#include "core/charset_registry.h"
#include "core/exception.h"
#include "core/table.h"
#include "core/text_cut.h"
#include "core/value.h"
#include "core/vint.h"
#include "core/vstring.h"
#include "engine/call_params.h"
#include "engine/cgi_request.h"
#include "engine/front_end.h"
#include "engine/request.h"
#include "engine/version.h"
#include "services/exec_program.h"

namespace {

// The names a script may set besides those starting with "HTTP_" or "CGI_".
const char* const safe_environment_names[] = {
    "AUTH_TYPE", "CONTENT_LENGTH", "CONTENT_TYPE", "DATE_GMT", "DATE_LOCAL", "DOCUMENT_NAME",
    "DOCUMENT_PATH_INFO", "DOCUMENT_ROOT", "DOCUMENT_URI", "FILEPATH_INFO", "GATEWAY_INTERFACE",
    "LAST_MODIFIED", "PATH_INFO", "PATH_TRANSLATED", "QUERY_STRING", "QUERY_STRING_UNESCAPED", "REMOTE_ADDR",
    "REMOTE_HOST", "REMOTE_IDENT", "REMOTE_PORT", "REMOTE_USER", "REDIRECT_QUERY_STRING", "REDIRECT_STATUS",
    "REDIRECT_URL", "REQUEST_METHOD", "REQUEST_URI", "SCRIPT_FILENAME", "SCRIPT_NAME", "SCRIPT_URI",
    "SCRIPT_URL", "SERVER_ADMIN", "SERVER_NAME", "SERVER_ADDR", "SERVER_PORT", "SERVER_PROTOCOL",
    "SERVER_SOFTWARE", "UNIQUE_ID", "USER_NAME", "TZ",
};

bool is_safe_environment_name(const char* name) {
    for (const char* at = name; *at; ++at) {
        char c = *at;
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    }
    if (strncmp(name, "HTTP_", 5) == 0 || strncmp(name, "CGI_", 4) == 0)
        return true;
    for (const char* safe : safe_environment_names)
        if (strcmp(name, safe) == 0)
            return true;
    return false;
}

String::Chars chars_of(const char* text) { return String::Chars(text, 0); }

// What the parameters and the script's hash ask for.
struct Exec_request {
    bool text_mode = true;
    const String* program = nullptr;
    HashStringValue* environment_hash = nullptr;
    Array<const String*> arguments;
    // The child's charset, null when the script names none.
    Charset* charset = nullptr;
    const char* input = "";
    size_t input_length = 0;
};

// The child's environment: the interpreter's own, the gateway and version
// marks, the request's fields, the script's hash.
class Environment_builder {
public:
    Environment_builder(Request& request, const Exec_request& exec, const String& disk_path)
        : request_(request), exec_(exec), environment_(*new Exec_environment()) {
        inherit();
        set("GATEWAY_INTERFACE", "CGI/1.1");
        // Not ZORVEL_VERSION: a child interpreter must see the CGI variables
        // and run in CGI mode, not in command-line mode.
        set("ZORVEL_VARSION", ZORVEL_VERSION_TEXT);
        const Cgi_request& info = request.cgi_request();
        set_request_field("DOCUMENT_ROOT", info.document_root);
        set_request_field("PATH_TRANSLATED", info.path_translated);
        set_request_field("REQUEST_METHOD", info.method);
        set_request_field("QUERY_STRING", info.query_string);
        set_request_field("REQUEST_URI", info.uri);
        set_request_field("CONTENT_TYPE", info.content_type);
        set_request_field("CONTENT_LENGTH", String::from_int(static_cast<int>(info.content_length), "%u").flatten());
        environment_.put(chars_of("SCRIPT_NAME"), disk_path.chars());
    }

    // Adds the script's values (already untainted) under their checked names.
    void set_script_value(const String& name, const String& value) {
        const char* name_text = name.flatten();
        if (!is_safe_environment_name(name_text))
            throw Exception("zorvel.runtime", new String(name_text, L_TAINTED), "not safe environment variable");
        set_for_child(name_text, value.flatten(), value.byte_length());
    }

    Exec_environment& environment() { return environment_; }

private:
    Request& request_;
    const Exec_request& exec_;
    Exec_environment& environment_;

    // Only entries with a value; HTTP_PROXY never, whatever set it, since a
    // client's Proxy header must not pick the proxy of the child's requests.
    void inherit() {
        char** entries = front_environment(request_.front_context());
        for (; entries && *entries; ++entries) {
            const char* equals = strchr(*entries, '=');
            if (!equals || !equals[1])
                continue;
            const char* name = safe_strdup(*entries, equals - *entries);
            if (strcmp(name, "HTTP_PROXY") == 0)
                continue;
            environment_.put(chars_of(name), chars_of(equals + 1));
        }
    }

    void set(const char* name, const char* value) { environment_.put(chars_of(name), chars_of(value)); }

    // An absent field leaves the inherited value, an empty one removes it.
    void set_request_field(const char* name, const char* value) {
        if (value)
            set_for_child(name, value, strlen(value));
    }

    // The value in the child's charset; empty removes the name.
    void set_for_child(const char* name, const char* value, size_t length) {
        if (!length) {
            environment_.remove(chars_of(name));
            return;
        }
        Charset& source = *request_.charsets().source;
        if (exec_.charset && exec_.charset != &source) {
            Text_buffer converted = Charset::transcode(value, length, source, *exec_.charset);
            value = converted.text;
            length = converted.length;
        }
        environment_.put(chars_of(name), String::Chars(value, length));
    }
};

// The text of a value for the child: untainted as is, with the child's
// charset standing in for the client charset so that escapings which
// transcode aim at the child.
const String& child_text(const String& text, const Charset_context& child_charsets) {
    return *new String(String::untaint(text, L_AS_IS, nullptr, &child_charsets), L_AS_IS);
}

void read_input(Exec_request& exec, Value& value, const Charset_context& child_charsets) {
    if (const String* text = value.to_string()) {
        const String& input = child_text(*text, child_charsets);
        exec.input = input.flatten();
        exec.input_length = input.byte_length();
        return;
    }
    if (VFile* file = dynamic_cast<VFile*>(&value)) {
        exec.input = file->value_ptr();
        exec.input_length = file->length();
        return;
    }
    throw Exception("zorvel.runtime", nullptr, "stdin parameter must be string or file");
}

// The hash's own keys ("stdin", "charset") and the variables for the child.
void read_environment_hash(Exec_request& exec, Environment_builder& builder, const Charset_context& child_charsets) {
    exec.environment_hash->for_each([&](CORD key, Value* value) {
        String name(String::Chars(key), L_TAINTED);
        if (name_is(name, "stdin") || name_is(name, "charset"))
            return;
        builder.set_script_value(name, child_text(value->string_or_throw(), child_charsets));
    });
    if (Value* input = exec.environment_hash->get(chars_of("stdin")))
        read_input(exec, *input, child_charsets);
}

void add_argument(Exec_request& exec, const String& text, const Charset_context& child_charsets) {
    const String& argument = child_text(text, child_charsets);
    if (!argument.is_empty())
        exec.arguments.push(&argument);
}

void read_argument(Exec_request& exec, Call_params& params, int index, const Charset_context& child_charsets) {
    Value& value = params.check_junction(index, false, "param must not be code");
    if (!value.defined())
        return;
    if (const String* text = value.to_string()) {
        add_argument(exec, *text, child_charsets);
        return;
    }
    if (Table* table = value.to_table()) {
        for (size_t row = 0; row < table->count(); ++row)
            if (Table_row* cells = (*table)[row]; cells && cells->count())
                add_argument(exec, *(*cells)[0], child_charsets);
        return;
    }
    params.fail(index, "param must be string or table");
}

// The mode, the program, the environment slot, then the arguments.
int read_head(Exec_request& exec, Call_params& params) {
    int index = 0;
    Value& first = params.check_junction(0, false, "first argument must not be code");
    if (const String* word = first.to_string(); word && (name_is(*word, "text") || name_is(*word, "binary"))) {
        exec.text_mode = name_is(*word, "text");
        index = 1;
    }
    if (index >= params.count())
        throw Exception("zorvel.runtime", nullptr, "file name must be specified");
    exec.program = &params.as_string(index, "file name must not be code");
    ++index;
    if (index < params.count()) {
        Value& slot = params.check_junction(index, false, "env must not be code");
        exec.environment_hash = slot.to_hash();
        ++index;
    }
    return index;
}

// Runs the program the parameters name; the output comes back in the
// source charset in text mode.
Exec_result run_program(Request& request, Call_params& params, Exec_request& exec) {
    int first_argument = read_head(exec, params);
    const Charset_context& charsets = request.charsets();
    if (exec.environment_hash)
        if (Value* name = exec.environment_hash->get(chars_of("charset"))) {
            const String& upper = name->string_or_throw().change_case(*charsets.source, String::CHANGE_CASE_UPPER);
            exec.charset = &Charset_registry::get(upper.chars());
        }
    Charset_context& child_charsets = *new Charset_context(charsets);
    child_charsets.client = exec.charset ? exec.charset : charsets.source;

    const String& disk_path = request.disk_path(*exec.program);
    Environment_builder builder(request, exec, disk_path);
    if (exec.environment_hash)
        read_environment_hash(exec, builder, child_charsets);
    for (int index = first_argument; index < params.count(); ++index)
        read_argument(exec, params, index, child_charsets);

    if (exec.charset && exec.charset != charsets.source) {
        transcode_string_array(exec.arguments, *charsets.source, *exec.charset);
        if (exec.input_length) {
            Text_buffer input = Charset::transcode(exec.input, exec.input_length, *charsets.source, *exec.charset);
            exec.input = input.text;
            exec.input_length = input.length;
        }
    }
    Exec_result result = zv_exec_program(false, disk_path, &builder.environment(), exec.arguments, exec.input,
                                         exec.input_length);
    if (exec.charset && exec.charset != charsets.source && !result.err->is_empty())
        result.err = new String(result.err->transcode(*exec.charset, *charsets.source).chars(), L_TAINTED);
    if (exec.text_mode && result.out_length) {
        fix_line_breaks(result.out, &result.out_length);
        result.out_length = strnlen(result.out, result.out_length);
        if (exec.charset && exec.charset != charsets.source) {
            Text_buffer output = Charset::transcode(result.out, result.out_length, *exec.charset, *charsets.source);
            result.out = const_cast<char*>(output.text);
            result.out_length = output.length;
        }
    }
    return result;
}

void put_field(VFile& file, const String& name, Value* value) { file.fields().put(name.chars(), value); }

// "mode", "status" and, when the child wrote to it, "stderr".
void finish(VFile& file, const Exec_request& exec, const Exec_result& result) {
    file.set_mode(exec.text_mode);
    put_field(file, String("status", L_CLEAN), new VInt(result.status));
    if (!result.err->is_empty())
        put_field(file, String("stderr", L_CLEAN), new VString(*result.err));
}

VFile& self_file(Request& request) { return static_cast<VFile&>(request.current_self()); }

// The end of the header block: the earlier of CR LF CR LF and LF LF, found
// in the output read as text (a NUL ends the search). Null when neither.
const char* header_end(const char* output, size_t& separator_length) {
    const char* crlf = strstr(output, "\r\n\r\n");
    const char* lf = strstr(output, "\n\n");
    if (crlf && (!lf || crlf < lf)) {
        separator_length = 4;
        return crlf;
    }
    separator_length = 2;
    return lf;
}

// The header lines as fields, names upper-cased, values trimmed of blanks
// and LF (not of CR).
void add_header_fields(Request& request, VFile& file, const char* block, size_t length, bool crlf_lines) {
    const Charset& source = *request.charsets().source;
    const String* content_type = nullptr;
    const char* end = block + length;
    for (const char* line = block; line < end;) {
        const char* line_end = crlf_lines ? strstr(line, "\r\n") : strchr(line, '\n');
        if (!line_end || line_end > end)
            line_end = end;
        if (const char* colon = static_cast<const char*>(memchr(line, ':', line_end - line))) {
            const String& name = String(safe_strdup(line, colon - line), L_CLEAN)
                                     .change_case(source, String::CHANGE_CASE_UPPER);
            const String& value = String(safe_strdup(colon + 1, line_end - colon - 1), L_CLEAN)
                                      .trim(String::TRIM_BOTH, " \t\n", source);
            put_field(file, name, new VString(value));
            if (name_is(name, "CONTENT-TYPE"))
                content_type = &value;
        }
        line = line_end + (crlf_lines ? 2 : 1);
    }
    if (content_type)
        put_field(file, String("content-type", L_CLEAN), new VString(*content_type));
}

}  // namespace

void file_exec(Request& request, Call_params& params) {
    Exec_request exec;
    Exec_result result = run_program(request, params, exec);
    VFile& file = self_file(request);
    file.set(false, result.out, result.out_length, nullptr, nullptr);
    finish(file, exec, result);
}

void file_cgi(Request& request, Call_params& params) {
    Exec_request exec;
    Exec_result result = run_program(request, params, exec);
    size_t separator_length = 0;
    const char* separator = result.out_length ? header_end(result.out, separator_length) : nullptr;
    if (!separator)
        throw Exception("file.execute", nullptr,
                        "output does not contain CGI header; exit status=%d; stdoutsize=%u; stdout: \"%s\"; "
                        "stderrsize=%u; stderr: \"%s\"",
                        result.status, static_cast<unsigned>(result.out_length), result.out,
                        static_cast<unsigned>(result.err->byte_length()), result.err->flatten());
    size_t header_length = separator - result.out;
    const char* body = separator + separator_length;
    VFile& file = self_file(request);
    file.set(false, body, result.out + result.out_length - body, nullptr, nullptr);
    add_header_fields(request, file, result.out, header_length, separator_length == 4);
    finish(file, exec, result);
}
