// The HTTP fetch hook. The built-in HTTP client is not part of this build yet,
// so every fetch fails with the client's connection error.
#include "services/http_fetch.h"

#include "core/exception.h"

Http_fetch_result zv_load_http_file(Request&, const String& url, bool, const HashStringValue*, bool) {
    throw Exception("http.connect", &url, "the HTTP client is not available in this build");
}
