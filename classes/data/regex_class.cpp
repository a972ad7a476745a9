// The regex class: ^regex::create[pattern;options] compiles and studies a
// pattern in the request's source charset; size and study_size report what
// the engine holds for it.
#include "classes/data/regex_class.h"

#include "classes/data/vregex.h"
#include "core/charset.h"
#include "core/exception.h"
#include "core/vint.h"
#include "engine/builtin_classes.h"
#include "engine/call_params.h"
#include "engine/request.h"

namespace {

// The regex a method runs on; a value of a class merely derived from regex
// has no compiled pattern.
VRegex& self_regex(Request& request) {
    Value& self = request.current_self();
    if (!VRegex::is(self))
        throw Exception("zorvel.runtime", nullptr, "is not allowed to be called %s", "statically");
    return static_cast<VRegex&>(self);
}

void regex_create(Request& request, Call_params& params) {
    VRegex& regex = self_regex(request);
    const String& pattern = params.as_string(0, "regexp must not be code");
    const String* options = params.count() > 1 ? &params.as_string(1, "options must not be code") : nullptr;
    regex.set(*request.charsets().source, pattern, options);
    regex.compile();
    regex.study();
}

// Writes what the engine reports of self's compiled pattern as an int.
void write_info(Request& request, int what) {
    request.write_result(*new VInt(static_cast<int32_t>(self_regex(request).info(what))));
}

void regex_size(Request& request, Call_params&) { write_info(request, PCRE_INFO_SIZE); }

void regex_study_size(Request& request, Call_params&) { write_info(request, PCRE_INFO_STUDYSIZE); }

Methoded* make_regex_class() { return &regex_class_object(); }

Builtin_class_provider provider(BUILTIN_REGEX, make_regex_class);

}  // namespace

MRegex::MRegex() : Methoded("regex") {
    register_native("create", Method::CT_DYNAMIC, regex_create, 1, 2);
    register_native("size", Method::CT_DYNAMIC, regex_size, 0, 0);
    register_native("study_size", Method::CT_DYNAMIC, regex_study_size, 0, 0);
}

Value* MRegex::new_instance(Pool&) { return new VRegex(); }

MRegex& regex_class_object() {
    static MRegex* made = new MRegex();
    return *made;
}
