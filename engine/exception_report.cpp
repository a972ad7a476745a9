// Reporting an exception that reached the request road: the one-line log
// text, the log line unless handled, and the plain text page.
#include <cstring>

#include "core/exception.h"
#include "core/memory.h"
#include "core/string.h"
#include "core/text_format.h"
#include "core/vbool.h"
#include "core/vhash.h"
#include "core/vint.h"
#include "core/vstring.h"
#include "engine/cgi_request.h"
#include "engine/front_end.h"
#include "engine/request.h"

namespace {

const String& text_key_string(const char* key) { return *new String(key, L_CLEAN); }
String::Chars text_key(const char* key) { return String::Chars(key, strlen(key)); }

}  // namespace

Request::Exception_details Request::exception_details(const Exception& exception) {
    Exception_details result{nullptr, false, Source_pos{0}, exception.source(), new VHash()};
    if (trace_.bottom() < trace_.count()) {
        const Trace_entry& entry = trace_.get(trace_.bottom());
        result.trace_name = entry.name;
        result.has_position = true;
        result.position = entry.position;
        if (!result.source) {
            result.source = entry.name;
            trace_.set_bottom(trace_.bottom() + 1);
        } else if (entry.name == result.source)
            trace_.set_bottom(trace_.bottom() + 1);
    }
    HashStringValue& hash = result.details->modifiable_hash();
    if (exception.type())
        hash.put(text_key("type"),
                 new VString(*new String(exception.type(), L_CLEAN)));
    if (result.source) {
        String& source = *new String();
        source.append_cstr_copy(result.source->flatten(), result.source->byte_length(), L_TAINTED);
        hash.put(text_key("source"), new VString(source));
    }
    if (result.has_position) {
        const String* file = file_name_of(result.position.file());
        hash.put(text_key("file"), new VString(*new String(file ? file->flatten() : "", L_TAINTED)));
        hash.put(text_key("lineno"), new VInt((int32_t)result.position.line() + 1));
        hash.put(text_key("colno"), new VInt((int32_t)result.position.column() + 1));
    }
    if (exception.comment() && *exception.comment())
        hash.put(text_key("comment"), new VString(*new String(exception.comment(), L_TAINTED)));
    hash.put(text_key("handled"), &VBool::get(false));
    return result;
}

const char* Request::exception_log_text(const Exception& exception, const Exception_details& details) {
    const char* uri = cgi_request_ && cgi_request_->uri ? cgi_request_->uri : "";
    const char* comment = exception.comment() && *exception.comment() ? exception.comment() : "<no comment>";
    const char* type = exception.type() ? exception.type() : "<no type>";
    char* buffer = safe_malloc_text(1024);
    if (!details.source)
        zv_snprintf(buffer, 1024, "%s: %s [%s]", uri, comment, type);
    else if (details.has_position) {
        const String* file = file_name_of(details.position.file());
        zv_snprintf(buffer, 1024, "%s: %s(%d:%d): '%s' %s [%s]", uri, file ? file->flatten() : "",
                    (int)details.position.line() + 1, (int)details.position.column() + 1, details.source->flatten(),
                    comment, type);
    } else
        zv_snprintf(buffer, 1024, "%s: '%s' %s [%s]", uri, details.source->flatten(), comment, type);
    return buffer;
}

void Request::report_exception(const Exception& exception, bool header_only) {
    const char* log_text = nullptr;
    try {
        Exception_details details = exception_details(exception);
        log_text = exception_log_text(exception, details);
        language_ = default_language_;
        String& body = *new String(log_text, L_CLEAN);
        // A report that a script marked handled is not logged.
        Value* handled = details.details->read_element(text_key_string("handled"));
        if (!handled || !handled->to_bool())
            front_log(front_context_, "%s", log_text);
        send_text_page(body, "text/plain", header_only);
    } catch (const Exception& failure) {
        const char* failure_text = exception_log_text(failure, exception_details(failure));
        front_log(front_context_, "%s", failure_text);
        throw Exception(nullptr, nullptr, "in %s", failure_text);
    }
}
