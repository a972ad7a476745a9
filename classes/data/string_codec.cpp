// The encodings of the string class: base64 both ways and the JavaScript
// percent escapes ("%XX", "%uXXXX") both ways. Decoding never turns outside
// input into clean text: base64 decodes into tainted text, and unescaped
// JavaScript text is clean only when every character of its input was.
#include <cstring>

#include "classes/data/string_natives.h"
#include "core/base64.h"
#include "core/exception.h"
#include "core/string.h"
#include "core/text_cut.h"
#include "core/url_unescape.h"
#include "engine/call_params.h"
#include "engine/request.h"

namespace {

// Whether every character of text is clean (with or without whitespace
// collapsing).
bool all_clean(const String& text) {
    int found_other = text.langs().for_each_run(
        text.byte_length(),
        [](char letter, size_t, void*) {
            return without_optimize_bit(Language(static_cast<unsigned char>(letter))) == L_CLEAN ? 0 : 1;
        },
        nullptr);
    return !found_other;
}

// The encoded text parameter of the decoders.
const String& encoded_parameter(Call_params& params) { return params.as_string(0, "parameter must be string"); }

// A string result of decoded bytes; text that holds a NUL byte is refused,
// since a String ends there.
void write_decoded(Request& request, char* decoded, size_t length) {
    if (!length)
        return;
    if (memchr(decoded, 0, length))
        throw Exception("zorvel.runtime", nullptr,
                        "Invalid \\x00 character found while decode to string. Decode it to file instead.");
    fix_line_breaks(decoded, &length);
    if (!length)
        return;
    write_string_result(request, *new String(decoded, length, L_TAINTED));
}

void base64_decode(Request& request, Call_params& params) {
    const String& encoded = encoded_parameter(params);
    char* decoded;
    size_t length = zv_base64_decode(encoded.flatten(), encoded.byte_length(), &decoded);
    write_decoded(request, decoded, length);
}

void base64_encode(Request& request) {
    const String& self = self_text(request);
    write_string_result(request, *new String(zv_base64_encode(self.flatten(), self.byte_length()), L_TAINTED));
}

}  // namespace

void string_base64(Request& request, Call_params& params) {
    if (params.count())
        base64_decode(request, params);
    else
        base64_encode(request);
}

void string_js_escape(Request& request, Call_params&) {
    write_string_result(request, self_text(request).escape(source_charset(request)));
}

void string_js_unescape(Request& request, Call_params& params) {
    const String& encoded = encoded_parameter(params);
    size_t length = 0;
    const char* decoded =
        unescape_chars(encoded.flatten(), encoded.byte_length(), &source_charset(request), true, &length);
    if (!length)
        return;
    Language language = all_clean(encoded) ? L_CLEAN : L_TAINTED;
    write_string_result(request, *new String(decoded, length, language));
}
