// The current request's services for the XML input handlers: the call of a
// MAIN method named by a "zorvel://" URL, the document root, and the file
// loader with the request's charsets.
#include "engine/xml_request_hooks.h"

#include <cstring>

#include "core/file_access.h"
#include "core/language.h"
#include "core/memory.h"
#include "core/process.h"
#include "core/string.h"
#include "core/xml_input_handlers.h"
#include "engine/method.h"
#include "engine/request.h"
#include "engine/stateless_class.h"

namespace {

// The input handlers call these only while a request is current.

const char* run_main_method(const String& method_name, const String& parameter) {
    Request& request = *current_request();
    VStateless_class* main_class = request.main_class();
    if (!main_class)
        return nullptr;
    Method* found = nullptr;
    const String* result;
    {
        // The output language is xml while the method runs.
        Language_guard xml(request, L_XML);
        result = request.invoke_class_method(*main_class, method_name, &parameter, true, &found);
    }
    if (!found)
        return nullptr;
    String::Chars text = String::untaint(*result, L_XML, nullptr, &request.charsets());
    return text.flatten();
}

const char* document_root() {
    const String* root = current_request()->document_root();
    return root ? root->flatten() : nullptr;
}

const char* load_text_file(const String& path) {
    Request& request = *current_request();
    return zv_load_text_file(request, request.charsets(), path, true);
}

struct Xml_request_hooks_installer {
    Xml_request_hooks_installer() { install_xml_request_hooks(); }
} installer;

}  // namespace

void install_xml_request_hooks() { set_xml_request_hooks({run_main_method, document_root, load_text_file}); }
