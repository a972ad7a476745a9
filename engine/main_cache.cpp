// cache of MAIN: keeps the text a piece of code produces in a file and
// hands it back without running the code while the file is fresh. The body
// may lower the expiry of its own copy (^cache(seconds)) and read it
// (^cache[]); when it fails, its catch code may fall back on an expired
// copy by setting $exception.handled to "cache". Readers share the file
// under a shared lock; the writer tries its exclusive lock once and, when
// another process holds the file, produces its text without storing it.
// A running cache keeps a pointer to its expiry in the request's
// per-request data under "CACHE-DATA".
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "classes/data/vdate.h"
#include "core/exception.h"
#include "core/file_access.h"
#include "engine/cache_file.h"
#include "engine/call_params.h"
#include "engine/main_operators.h"
#include "engine/request.h"
#include "engine/request_data_scope.h"
#include "engine/run_with_catch.h"

namespace {

const char* const cache_data_name = "CACHE-DATA";

// One running cache with a body.
struct Cache_data {
    // When the copy being made stops being fresh; the body may lower it.
    int64_t expiry;
    // The text of an expired but valid file, or null.
    const String* stale_copy;
};

int64_t* running_expiry(Request& request) { return static_cast<int64_t*>(request.data(cache_data_name)); }

// A date gives its time; a number n gives now + n seconds, n truncated
// toward zero and held inside the 64-bit range; NaN counts as 0.
int64_t lifespan_to_expiry(Request& request, Call_params& params, int index, int64_t now) {
    Value& lifespan = params.as_expression(request, index, "lifespan must be date or number");
    if (Value* date = lifespan.as_type("date"))
        return static_cast<int64_t>(static_cast<VDate*>(date)->time());
    double seconds = lifespan.to_double();
    if (std::isnan(seconds))
        seconds = 0;
    double expiry = static_cast<double>(now) + std::trunc(seconds);
    if (expiry >= 9223372036854775807.0)
        return INT64_MAX;
    if (expiry <= -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<int64_t>(expiry);
}

void cache_delete_file(const String& path) { zv_delete_file(path, false); }

// An outcome as text; a value without one raises.
const String& outcome_text(const Outcome& outcome) {
    if (outcome.value)
        return outcome.value->string_or_throw();
    return outcome.text ? *outcome.text : *new String();
}

const String& evaluate_directly(Request& request, Value& body) {
    return outcome_text(evaluate_in_code_frame(request, body));
}

struct Cache_put {
    Request& request;
    Value& body;
    Value* catch_code;
    Cache_data& data;
    const String* result;
};

// The write action: runs the body (with its catch code) and, while the
// expiry still lies ahead, writes the file at offset 0; the writer cuts the
// file where this leaves the offset, so a text not stored leaves it empty.
void cache_put(int descriptor, void* context) {
    Cache_put& put = *static_cast<Cache_put*>(context);
    Catch_result caught = run_with_catch(put.request, evaluate_in_code_frame, put.body, put.catch_code,
                                         put.data.stale_copy != nullptr);
    if (caught.handled_string) {
        if (!name_is(*caught.handled_string, "cache"))
            throw Exception("zorvel.runtime", caught.handled_string,
                            "$exception.handled value must be either boolean or string 'cache'");
        put.result = put.data.stale_copy;
    } else {
        put.result = &outcome_text(caught.outcome);
    }
    if (put.data.expiry <= static_cast<int64_t>(time(nullptr))) {
        put.data.expiry = 0;
        return;
    }
    String::Serialized image = cache_file_image(*put.result, put.data.expiry);
    ssize_t written = write(descriptor, image.data, image.size);
    if (written < 0 || static_cast<size_t>(written) != image.size) {
        int error = written < 0 ? errno : EIO;
        throw Exception("file.access", nullptr, "write failed: %s (%d)", strerror(error), error);
    }
}

// The text through the cache file: a fresh copy when there is one, else
// the body's text, stored when the lock could be had.
const String& cached_text(Request& request, const String& path, Cache_data& data, int64_t now, Value& body,
                          Value* catch_code) {
    if (now >= data.expiry) {
        cache_delete_file(path);
        return evaluate_directly(request, body);
    }
    File_read_outcome file = zv_read_file(request.charsets(), path, false, nullptr, false);
    if (file.success) {
        int64_t file_expiry;
        String& copy = *new String();
        if (read_cache_file(file.data, file.length, file_expiry, copy)) {
            if (file_expiry > now)
                return copy;
            data.stale_copy = &copy;
        }
    }
    Cache_put put{request, body, catch_code, data, nullptr};
    bool stored = zv_write_locked(path, "cache_put", cache_put, &put, false, false, false);
    if (static_cast<int64_t>(time(nullptr)) >= data.expiry)
        cache_delete_file(path);
    return stored ? *put.result : evaluate_directly(request, body);
}

void read_expiry(Request& request) {
    int64_t* expiry = running_expiry(request);
    if (!expiry)
        throw Exception("zorvel.runtime", nullptr, "expire-time get without cache");
    VDate& date = *new VDate(0);
    date.set_time(static_cast<time_t>(*expiry));
    request.write_result(date);
}

void lower_expiry(Request& request, Call_params& params, int64_t now) {
    int64_t* expiry = running_expiry(request);
    if (!expiry)
        throw Exception("zorvel.runtime", nullptr, "expire-time reducing instruction without cache");
    int64_t lowered = lifespan_to_expiry(request, params, 0, now);
    if (lowered < *expiry)
        *expiry = lowered;
}

}  // namespace

void main_cache(Request& request, Call_params& params) {
    int64_t now = static_cast<int64_t>(time(nullptr));
    switch (params.count()) {
    case 0:
        read_expiry(request);
        return;
    case 1: {
        Value& parameter = params[0];
        if (parameter.holds_string() || parameter.holds_void()) {
            cache_delete_file(request.disk_path(parameter.string_or_throw()));
            return;
        }
        lower_expiry(request, params, now);
        return;
    }
    case 2:
        throw Exception("zorvel.runtime", nullptr, "invalid number of parameters");
    default:
        break;
    }
    const String& path = request.disk_path(params.as_string(0, "filespec must be string"));
    Cache_data data{lifespan_to_expiry(request, params, 1, now), nullptr};
    Request_data_scope scope(request, cache_data_name, &data.expiry);
    Value& body = params.check_junction(2, true, "body_code must be code");
    Value* catch_code = params.count() > 3 ? &params.check_junction(3, true, "catch_code must be code") : nullptr;
    const String& text = cached_text(request, path, data, now, body, catch_code);
    request.write_context()->append_string(text, request.language());
}
