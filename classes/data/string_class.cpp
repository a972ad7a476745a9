// The string class: the methods of text values.
#include "classes/data/string_class.h"

#include "classes/data/string_match.h"

#include "core/exception.h"
#include "core/value_classes.h"
#include "engine/builtin_classes.h"

namespace {

Methoded* make_string_class() { return &string_class_object(); }

Builtin_class_provider provider(BUILTIN_STRING, make_string_class);

}  // namespace

MString::MString() : Methoded("string") { register_native("match", Method::CT_DYNAMIC, string_match, 1, 4); }

MString& string_class_object() {
    static MString* made = nullptr;
    if (!made) {
        made = new MString();
        string_class = made;
    }
    return *made;
}

void write_formatted_number(Request&, Call_params&, double) {
    throw Exception("zorvel.runtime", nullptr, "format is not available yet");
}
