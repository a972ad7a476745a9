// Reporting an exception that reached the request road: its details and the
// one-line log text, the page (made by MAIN's @unhandled_exception from the
// details and the trace table, else the log text as plain text), the log
// line unless the exception was marked handled, and the failure of all this,
// which goes on to main's last-resort page.
#include <cstring>

#include "classes/data/vtable.h"
#include "classes/web/vfile.h"
#include "classes/web/vresponse.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/string.h"
#include "core/table.h"
#include "core/text_format.h"
#include "core/vbool.h"
#include "core/vhash.h"
#include "core/vint.h"
#include "core/vstring.h"
#include "engine/cgi_request.h"
#include "engine/front_end.h"
#include "engine/method.h"
#include "engine/method_frame.h"
#include "engine/request.h"
#include "engine/stateless_class.h"

namespace {

const String& clean_text(const char* text) { return *new String(text, L_CLEAN); }
String::Chars text_key(const char* key) { return String::Chars(key, strlen(key)); }

// The file name of a position's file number as text from outside the script.
String& tainted_file_name(const Request& request, unsigned file_number) {
    const String* file = request.file_name_of(file_number);
    return *new String(file ? file->flatten() : "", L_TAINTED);
}

// The trace from its innermost entry outwards: name, and for positions in a
// known file the file name, line and column counted from 1.
Table& trace_table(const Request& request, const Trace_stack& trace) {
    Table_columns& columns = *new Table_columns(4);
    columns.push(&clean_text("name")).push(&clean_text("file")).push(&clean_text("lineno")).push(&clean_text("colno"));
    Table& table = *new Table(&columns, 3);
    for (size_t index = trace.bottom(); index < trace.count(); ++index) {
        const Trace_entry& entry = trace.get(index);
        Table_row& row = *new Table_row(4);
        row.push(entry.name ? entry.name : new String());
        if (entry.position.file() != 0) {
            row.push(&tainted_file_name(request, entry.position.file()));
            row.push(&String::from_int(static_cast<int>(entry.position.line()) + 1));
            row.push(&String::from_int(static_cast<int>(entry.position.column()) + 1));
        }
        table.push(&row);
    }
    return table;
}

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
        hash.put(text_key("type"), new VString(clean_text(exception.type())));
    if (result.source) {
        String& source = *new String();
        source.append_cstr_copy(result.source->flatten(), result.source->byte_length(), L_TAINTED);
        hash.put(text_key("source"), new VString(source));
    }
    if (result.has_position) {
        hash.put(text_key("file"), new VString(tainted_file_name(*this, result.position.file())));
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
    try {
        Exception_details details = exception_details(exception);
        const char* log_text = exception_log_text(exception, details);
        language_ = default_language_;
        // Cookies are kept: they are not response fields.
        response().fields().clear();

        const String* body;
        if (Method* handler = main_class_method("unhandled_exception")) {
            Table& trace = trace_table(*this, trace_);
            trace_.set_count(0);
            trace_.set_bottom(0);
            Value* parameters[2] = {details.details, new VTable(trace)};
            body = &call_main_method_for_text(*handler, parameters, 2);
        } else {
            response().fields().put(text_key("content-type"), new VString(clean_text("text/plain")));
            // As-is, so that the page shows the log text byte for byte.
            body = new String(log_text, L_AS_IS);
        }
        VFile& page = *(new VString(*body))->to_vfile(language_, charsets_);

        Value* handled = details.details->elements().get(text_key("handled"));
        if (!handled || !handled->to_bool())
            front_log(front_context_, "%s", log_text);
        send_response(page, header_only, false);
    } catch (const Exception& failure) {
        const char* failure_text = exception_log_text(failure, exception_details(failure));
        front_log(front_context_, "%s", failure_text);
        throw Exception(nullptr, nullptr, "in %s", failure_text);
    }
}
