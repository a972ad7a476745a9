// The request object's elements.
#include "classes/web/vrequest.h"

#include "classes/web/charset_setting.h"
#include "classes/web/hash_copy.h"
#include "classes/web/vfile.h"
#include "classes/web/vform.h"
#include "core/charset.h"
#include "core/vhash.h"
#include "core/vstring.h"
#include "engine/cgi_request.h"
#include "engine/request.h"

namespace {

// Answers the request object's elements from the CGI data, the form and the charset context.
// Program arguments are gathered once at construction, and reads of "argv" give out copies; the
// other elements are looked up at each read. Text that is absent reads as an empty string. Writing
// "charset" replaces the source charset pointer that the form compares on its next read, so the
// form is then parsed again.
VString& tainted_text(const char* text) { return *new VString(*new String(text ? text : "", L_TAINTED)); }

}  // namespace

VRequest::VRequest(Request& request, Charset_context& charsets, VForm& form)
    : request_(request), request_info_(request.cgi_request()), charsets_(charsets), form_(form), argv_(new VHash()) {
    if (!request_info_.argv || request_info_.script_index < 0)
        return;
    char** arguments = request_info_.argv;
    int position = 0;
    // The list ends with a null pointer and may be shorter than script_index; walking up to the
    // index first keeps the next loop from starting beyond that end. With script_index 2, the
    // third argument gets key "0" and the fourth "1".
    for (int index = 0; index < request_info_.script_index; ++index)
        if (!arguments[index])
            return;
    for (char** argument = arguments + request_info_.script_index; *argument; ++argument, ++position)
        argv_->modifiable_hash().put(String::Chars::from_int(position), &tainted_text(*argument));
}

Value* VRequest::read_element(const String& name) {
    if (name_is(name, "charset"))
        return new VString(*new String(charsets_.source->name(), L_TAINTED));
    if (name_is(name, "post-charset")) {
        Charset* charset = form_.post_charset();
        if (!charset)
            return &shared_vvoid();
        return new VString(*new String(charset->name(), L_TAINTED));
    }
    if (name_is(name, "post-body")) {
        VFile* file = new VFile();
        // Without a body this is a file value with null data and size 0. The null name makes its
        // "name" field "noname.dat".
        file->set(true, request_info_.post_data, request_info_.post_data ? request_info_.post_size : 0, nullptr,
                  nullptr);
        // Must follow set(), which clears all fields and would drop "mode".
        file->set_mode(false);
        return file;
    }
    if (name_is(name, "CLASS"))
        return this;
    if (name_is(name, "CLASS_NAME"))
        return new VString(*new String("request", L_CLEAN));
    if (name_is(name, "argv"))
        return &new_hash_copy(argv_->elements());
    if (name_is(name, "query"))
        return &tainted_text(request_info_.query_string);
    if (name_is(name, "uri"))
        return &tainted_text(request_info_.uri);
    if (name_is(name, "document-root")) {
        const String* root = request_.document_root();
        // A root set on the request object takes precedence over the one in the CGI data.
        return &tainted_text(root ? root->flatten() : request_info_.document_root);
    }
    if (name_is(name, "body"))
        return &tainted_text(request_info_.post_data);
    throw_with_type("%s field not found", &name);
}

Element_store VRequest::write_element(const String& name, Value* value, bool) {
    if (name_is(name, "charset")) {
        // A null value is handled as void, here and for the document root below.
        charsets_.source = &charset_named_by(value ? *value : shared_vvoid());
        return Element_store::stored();
    }
    if (name_is(name, "document-root")) {
        const String& text = (value ? *value : shared_vvoid()).string_or_throw();
        // The text is escaped for file names right away, and the result is marked clean.
        String& root = *new String(String::escape_forced(text, L_FILE_SPEC), L_CLEAN);
        // Both holders of the root are updated from the same string, so they stay in step.
        request_info_.document_root = root.flatten();
        request_.set_document_root(&root);
        return Element_store::stored();
    }
    throw_with_type("element can not be stored to %s", &name);
}
