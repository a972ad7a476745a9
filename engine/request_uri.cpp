// Normalising REQUEST_URI before comparing it with SCRIPT_NAME, so that an
// encoded ("%2F", "%63gi-bin") or doubled-slash form of the interpreter's URL
// is recognised as well as the plain one.
#include "engine/request_uri.h"

#include <cstring>

#include "core/hex_digit.h"
#include "core/memory.h"

namespace {

// The path of uri (up to "?") percent-decoded with "/" runs folded, followed by
// the rest unchanged.
char* normalized_uri(const char* uri) {
    size_t length = strlen(uri);
    char* result = safe_malloc_text(length + 1);
    char* out = result;
    const char* at = uri;
    for (; *at && *at != '?'; at++) {
        char c = *at;
        int high = hex_digit_value(static_cast<unsigned char>(at[1]));
        int low = high >= 0 ? hex_digit_value(static_cast<unsigned char>(at[2])) : -1;
        if (c == '%' && low >= 0) {
            c = static_cast<char>(high * 16 + low);
            at += 2;
        }
        if (c == '/' && out > result && out[-1] == '/')
            continue;
        *out++ = c;
    }
    while (*at)
        *out++ = *at++;
    *out = 0;
    return result;
}

}  // namespace

bool request_uri_calls_script_with_path(const char* request_uri, const char* script_name) {
    const char* uri = normalized_uri(request_uri);
    size_t script_length = strlen(script_name);
    return strncmp(uri, script_name, script_length) == 0 && strlen(uri) > script_length;
}
