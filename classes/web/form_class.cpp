// The form class: reading the request body.
#include "classes/web/form_class.h"

#include <strings.h>

#include "core/exception.h"
#include "core/memory.h"
#include "engine/builtin_classes.h"
#include "engine/cgi_request.h"
#include "engine/front_end.h"
#include "engine/request.h"

namespace {

// Reads the body of a POST into the request description, once its announced length has passed the
// configured limit. The limit is checked before the buffer is allocated, so an oversized
// announcement costs no memory. A request of another method leaves the description untouched.
const uint64_t default_post_max_size = 10485760;

// $MAIN:LIMITS.post_max_size as a byte count, the default when it is absent,
// 0 or negative.
uint64_t post_max_size(Request& request) {
    Value* limits = request.main_class()->read_element(*new String("LIMITS", L_CLEAN));
    if (!limits)
        return default_post_max_size;
    Value* setting = limits->read_element(*new String("post_max_size", L_CLEAN));
    if (!setting)
        return default_post_max_size;
    double size = setting->to_double();
    // Written as a negation so that NaN, which fails every comparison, also gets the default; so
    // does 0.5, which the cast would turn into 0.
    if (!(size >= 1))
        return default_post_max_size;
    // The cast is undefined for a double outside the range of uint64_t, so larger settings are
    // pinned to the maximum.
    if (size >= 18446744073709551615.0)
        return UINT64_MAX;
    return static_cast<uint64_t>(size);
}

Methoded* make_form_class() { return &form_class(); }

Builtin_class_provider provider(BUILTIN_FORM, make_form_class);

}  // namespace

bool method_can_have_body(const char* method) { return method && strcasecmp(method, "post") == 0; }

MForm::MForm() : Methoded("form") {}

void MForm::configure_process(Request& request) {
    Cgi_request& info = request.cgi_request();
    if (!method_can_have_body(info.method))
        return;
    uint64_t limit = post_max_size(request);
    if (info.content_length > limit)
        throw Exception("zorvel.runtime", nullptr, "posted content_length(%llu) > $LIMITS.post_max_size(%llu)",
                        static_cast<unsigned long long>(info.content_length),
                        static_cast<unsigned long long>(limit));
    // Cleared first, so that an empty body leaves null and 0.
    info.post_data = nullptr;
    info.post_size = 0;
    if (info.content_length == 0)
        return;
    size_t length = static_cast<size_t>(info.content_length);
    char* buffer = safe_malloc_text(length + 1);
    size_t read = front_read_post(request.front_context(), buffer, length);
    buffer[read] = '\0';
    // Stored before the length check: after a short read the description still holds the bytes
    // that came, NUL-terminated.
    info.post_data = buffer;
    info.post_size = read;
    if (read != length)
        throw Exception(nullptr, nullptr, "post_size(%llu) != content_length(%llu)",
                        static_cast<unsigned long long>(read), static_cast<unsigned long long>(length));
}

MForm& form_class() {
    static MForm* made = new MForm();
    return *made;
}
