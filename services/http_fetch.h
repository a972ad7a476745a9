// The hook through which file loading reaches the built-in HTTP/1.0 client for
// names that start with "http://".
#ifndef ZORVEL_SERVICES_HTTP_FETCH_H
#define ZORVEL_SERVICES_HTTP_FETCH_H

#include <cstddef>

#include "core/value.h"

class Request;
class VHash;

// What a fetch gives: the body (NUL-terminated in text mode, in the request's
// source charset) and the response headers.
struct Http_fetch_result {
    bool success;
    char* data;
    size_t length;
    VHash* headers;
};

// Fetches url with the options of the caller (or none). Raises the client's
// "http.*" exceptions on failure.
Http_fetch_result zv_load_http_file(Request& request, const String& url, bool as_text,
                                    const HashStringValue* options, bool transcode);

#endif
