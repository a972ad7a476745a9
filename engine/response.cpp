// Sending the page of a request: the content type and length header lines
// (written in CGI mode only by the front end) and the body, escaped by
// language and transcoded from the source to the client charset.
#include <cinttypes>
#include <cstdio>

#include "core/charset.h"
#include "core/string.h"
#include "engine/front_end.h"
#include "engine/request.h"

void Request::send_text_page(const String& body, const char* content_type, bool header_only) {
    size_t length = 0;
    const char* data = String::untaint_to_client_cstr(body, language_, charsets_, &length);
    front_add_header(front_context_, "content-type", content_type);
    char length_text[32];
    snprintf(length_text, sizeof length_text, "%zu", length);
    front_add_header(front_context_, "content-length", length_text);
    front_send_header(front_context_);
    if (!header_only)
        front_send_body(front_context_, data, length);
}
