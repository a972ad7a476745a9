// The three input handler sets of the XML libraries, the memory stream they
// hand back, and the reading of names through the file loader.
#include "core/xml_input_handlers.h"

#include <cstring>

#include <libxml/xmlIO.h>

#include "core/charset.h"
#include "core/exception.h"
#include "core/file_access.h"
#include "core/memory.h"
#include "core/process.h"
#include "core/string.h"
#include "core/xml_bridge.h"
#include "core/xml_dependencies.h"

namespace {

const char method_url_prefix[] = "zorvel://";
const size_t method_url_prefix_length = sizeof method_url_prefix - 1;
const char loopback_prefix[] = "http://localhost";
const size_t loopback_prefix_length = sizeof loopback_prefix - 1;
const char system_catalog[] = "file:///etc/xml/catalog";
const size_t max_rooted_path_length = 1023;

Xml_request_hooks request_hooks = {nullptr, nullptr, nullptr};

// What an open hands to the library: the whole document text, read from
// the start. Lives in the collected heap with the library's input buffer
// that points to it; nothing is freed on close.
struct Memory_stream {
    const char* text;
    size_t length;
    size_t position;
};

void* new_stream(const char* text) {
    Memory_stream* stream = static_cast<Memory_stream*>(safe_malloc(sizeof(Memory_stream)));
    stream->text = text;
    stream->length = strlen(text);
    stream->position = 0;
    return stream;
}

int read_stream(void* context, char* buffer, int size) {
    Memory_stream& stream = *static_cast<Memory_stream*>(context);
    if (size <= 0)
        return 0;
    size_t count = stream.length - stream.position;
    if (count > static_cast<size_t>(size))
        count = static_cast<size_t>(size);
    memcpy(buffer, stream.text + stream.position, count);
    stream.position += count;
    return static_cast<int>(count);
}

int close_stream(void*) { return 0; }

const char* comment_or_placeholder(const Exception& exception) {
    const char* comment = exception.comment();
    return comment && *comment ? comment : "<no comment>";
}

// The name as a String of its own: the library's buffer does not outlive
// the open.
const String& name_string(const char* text, Language language) {
    return *new String(safe_strdup(text), language);
}

// A loopback name the loopback set refused: the catch-all set, which the
// library asks next with the same name, must not open it either.
const char* refused_loopback_name = nullptr;

// Method URLs.

// The collector's messages are set aside while the method runs (see
// xml_set_aside_generic_errors) and come back also when the call raises.
class Generic_errors_set_aside {
public:
    Generic_errors_set_aside() : saved_(xml_set_aside_generic_errors()) {}
    ~Generic_errors_set_aside() { xml_put_back_generic_errors(saved_); }
    Generic_errors_set_aside(const Generic_errors_set_aside&) = delete;
    Generic_errors_set_aside& operator=(const Generic_errors_set_aside&) = delete;

private:
    Xml_error_buffer* saved_;
};

// "zorvel://name" and "zorvel://name/" call name with "/", "zorvel://name/a/b"
// with "/a/b".
const char* method_url_text(const char* name) {
    const String& url = name_string(name, L_TAINTED);
    const char* rest = name + method_url_prefix_length;
    const char* slash = strchr(rest, '/');
    size_t name_length = slash ? static_cast<size_t>(slash - rest) : strlen(rest);
    const String& method_name = *new String(name_length ? safe_strdup(rest, name_length) : "", L_CLEAN);
    String& parameter = *new String("/", L_TAINTED);
    if (slash)
        parameter.append_cstr(safe_strdup(slash + 1), L_TAINTED);
    const char* text = nullptr;
    if (request_hooks.run_main_method && current_request()) {
        Generic_errors_set_aside set_aside;
        text = request_hooks.run_main_method(method_name, parameter);
    }
    if (!text)
        throw Exception(nullptr, &url, "'%s' method not found in %s class", method_name.flatten(), "MAIN");
    return text;
}

void* open_method_url(const char* name) {
    const char* text;
    try {
        text = method_url_text(name);
    } catch (const Exception& exception) {
        text = comment_or_placeholder(exception);
    } catch (...) {
        text = "open_method_url: unknown error";
    }
    return new_stream(text);
}

// Files.

enum File_open_mode { FILE_MODE, DOCUMENT_ROOT_MODE };

// The path after the loopback prefix with "." and empty segments dropped
// and each ".." taking back the segment before it, always starting with
// "/"; null when a ".." would climb above the root.
char* normalised_path_under_root(const char* path) {
    char* result = safe_malloc_text(strlen(path) + 2);
    size_t used = 0;
    for (const char* at = path; *at;) {
        if (*at == '/') {
            at++;
            continue;
        }
        const char* end = strchr(at, '/');
        size_t length = end ? static_cast<size_t>(end - at) : strlen(at);
        if (length == 2 && at[0] == '.' && at[1] == '.') {
            if (!used)
                return nullptr;
            while (result[--used] != '/')
                ;
        } else if (!(length == 1 && at[0] == '.')) {
            result[used++] = '/';
            memcpy(result + used, at, length);
            used += length;
        }
        at += length;
    }
    if (!used)
        result[used++] = '/';
    result[used] = 0;
    return result;
}

const char* load_text_file(const String& path) {
    if (request_hooks.load_text_file && current_request())
        return request_hooks.load_text_file(path);
    static const Charset_context* default_charsets = new Charset_context();
    return zv_read_text_file(*default_charsets, path, true);
}

// The file's text as a stream; null when the name is declined or refused
// (a refused loopback name is marked for the catch-all set).
void* xmlFileOpen_ReadIntoStream(const char* name, File_open_mode mode) {
    try {
        if (!strcmp(name, system_catalog))
            return nullptr;
        const char* path = name;
        if (mode == DOCUMENT_ROOT_MODE) {
            const char* under_root = normalised_path_under_root(name + loopback_prefix_length);
            if (!under_root) {
                refused_loopback_name = name;
                return nullptr;
            }
            const char* root =
                request_hooks.document_root && current_request() ? request_hooks.document_root() : nullptr;
            if (!root)
                root = ".";
            size_t root_length = strlen(root);
            size_t length = root_length + strlen(under_root);
            if (length > max_rooted_path_length)
                return nullptr;
            char* joined = safe_malloc_text(length + 1);
            memcpy(joined, root, root_length);
            strcpy(joined + root_length, under_root);
            path = joined;
        } else if (strstr(name, "http://")) {
            // Fetched over HTTP: no modification time to follow.
            xml_abandon_dependencies();
        } else if (!strncmp(name, "file://", 7)) {
            path = name + 7;
        } else if (name[0] && name[1] != ':' && strstr(name, "://")) {
            xml_abandon_dependencies();
            return nullptr;
        }
        const String& path_string = name_string(path, L_CLEAN);
        xml_record_dependency(path_string);
        return new_stream(load_text_file(path_string));
    } catch (const Exception& exception) {
        if (exception.type() && !strcmp(exception.type(), "file.missing"))
            return nullptr;
        return new_stream(comment_or_placeholder(exception));
    } catch (...) {
        return new_stream("xmlFileOpen_ReadIntoStream: unknown error");
    }
}

// The three sets.

int match_everything(const char* name) { return name != nullptr; }

int match_loopback(const char* name) { return name && !strncmp(name, loopback_prefix, loopback_prefix_length); }

int match_method_url(const char* name) {
    return name && !strncmp(name, method_url_prefix, method_url_prefix_length);
}

void* open_any_name(const char* name) {
    if (refused_loopback_name) {
        bool refused = name == refused_loopback_name;
        refused_loopback_name = nullptr;
        if (refused)
            return nullptr;
    }
    return xmlFileOpen_ReadIntoStream(name, FILE_MODE);
}

void* open_loopback(const char* name) { return xmlFileOpen_ReadIntoStream(name, DOCUMENT_ROOT_MODE); }

}  // namespace

void set_xml_request_hooks(const Xml_request_hooks& hooks) { request_hooks = hooks; }

void xml_register_input_handlers() {
    // Whatever the handlers refuse must fail for good rather than reach the
    // library's own file, HTTP and FTP handlers.
    xmlCleanupInputCallbacks();
    xmlRegisterInputCallbacks(match_everything, open_any_name, read_stream, close_stream);
    xmlRegisterInputCallbacks(match_loopback, open_loopback, read_stream, close_stream);
    xmlRegisterInputCallbacks(match_method_url, open_method_url, read_stream, close_stream);
}
