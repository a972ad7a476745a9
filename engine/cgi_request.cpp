// Filling the request description from the CGI environment (or, on the
// command line, from the current directory), with the checks that refuse
// inconsistent or illegal CGI calls.
#include "engine/cgi_request.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "core/exception.h"
#include "core/memory.h"
#include "core/text_format.h"
#include "engine/front_end.h"
#include "engine/request_uri.h"

namespace {

// The document root without DOCUMENT_ROOT: the script path without as many
// trailing bytes as PATH_INFO has.
const char* derived_document_root(const char* script_path) {
    const char* path_info = getenv("PATH_INFO");
    if (!path_info)
        throw Exception("zorvel.runtime", nullptr, "CGI: no PATH_INFO defined(in reinventing DOCUMENT_ROOT)");
    size_t script_length = strlen(script_path);
    size_t info_length = strlen(path_info);
    size_t root_length = info_length < script_length ? script_length - info_length : 0;
    if (root_length > zv_path_buffer_size - 1)
        throw Exception("zorvel.runtime", nullptr, "document root is too long");
    char* root = safe_malloc_text(root_length + 1);
    memcpy(root, script_path, root_length);
    root[root_length] = 0;
    return root;
}

const char* current_directory_root() {
    char cwd[zv_path_buffer_size];
    if (!getcwd(cwd, sizeof cwd)) {
        if (errno == ERANGE)
            throw Exception("zorvel.runtime", nullptr, "document root is too long");
        cwd[0] = 0;
    }
    char root[zv_path_buffer_size + 1];
    zv_snprintf(root, sizeof root, "%s/", cwd);
    return safe_strdup(root);
}

// The uri of a CGI request, with the checks against direct calls of the
// interpreter's own URL.
const char* cgi_uri() {
    const char* path_info = getenv("PATH_INFO");
    if (!path_info)
        front_die(&front_context, "CGI: illegal call (missing PATH_INFO)");
    const char* script_name = getenv("SCRIPT_NAME");
    if (!script_name)
        front_die(&front_context, "CGI: illegal call (missing SCRIPT_NAME)");
    if (const char* request_uri = getenv("REQUEST_URI")) {
        if (request_uri_calls_script_with_path(request_uri, script_name))
            front_die(&front_context, "CGI: illegal call (1)");
        return request_uri;
    }
    if (strcmp(script_name, path_info) != 0)
        front_die(&front_context, "CGI: illegal call (2)");
    const char* query = getenv("QUERY_STRING");
    if (!query)
        return path_info;
    size_t length = strlen(path_info) + 1 + strlen(query);
    char* uri = safe_malloc_text(length + 1);
    zv_snprintf(uri, length + 1, "%s?%s", path_info, query);
    return uri;
}

// CONTENT_LENGTH as an unsigned 64-bit number; a negative value or one that
// does not fit is kept as the largest value, so that size limits refuse it.
uint64_t read_content_length() {
    const char* text = getenv("CONTENT_LENGTH");
    if (!text)
        return 0;
    const char* digits = text;
    while (*digits == ' ' || *digits == '\t')
        digits++;
    if (*digits == '-')
        return UINT64_MAX;
    errno = 0;
    unsigned long long value = strtoull(digits, nullptr, 10);
    if (errno == ERANGE)
        return UINT64_MAX;
    return value;
}

}  // namespace

void fill_cgi_request(Cgi_request& request, const char* script_path, char** argv) {
    memset(&request, 0, sizeof request);
    request.document_root = front_state.cgi_mode
                                ? (getenv("DOCUMENT_ROOT") ? getenv("DOCUMENT_ROOT") : derived_document_root(script_path))
                                : current_directory_root();
    request.path_translated = script_path;
    request.method = getenv("REQUEST_METHOD") ? getenv("REQUEST_METHOD") : "GET";
    request.query_string = getenv("QUERY_STRING");
    request.uri = front_state.cgi_mode ? cgi_uri() : "";
    request.content_type = getenv("CONTENT_TYPE");
    request.content_length = read_content_length();
    request.cookie = getenv("HTTP_COOKIE");
    request.argv = argv;
    request.script_index = front_state.script_index;
}


