// libFuzzer target for the request-body readers: each input is a content
// type line, a query string line and a body. The form object parses them
// as a POST would arrive (urlencoded or multipart by the content type) and
// every element is read; the multipart reader also runs alone over a copy
// of the body of exactly its size, so that a read past the body's end is
// seen by AddressSanitizer. Parts must lie inside the body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <strings.h>

#include <gc.h>

#include "classes/web/multipart_reader.h"
#include "classes/web/vform.h"
#include "core/charset.h"
#include "core/charset_registry.h"
#include "core/exception.h"
#include "engine/cgi_request.h"

namespace {

// A part whose texts leave the body aborts.
class Bounds_checker : public Multipart_receiver {
public:
    Bounds_checker(const char* body, size_t length) : begin_(body), end_(body + length) {}
    void part(const Multipart_part& part) override {
        check(part.name, part.name_length);
        if (part.file_name)
            check(part.file_name, part.file_name_length);
        check(part.data, part.data_length);
    }

private:
    const char* begin_;
    const char* end_;
    void check(const char* text, size_t length) const {
        if (text < begin_ || text > end_ || length > static_cast<size_t>(end_ - text))
            abort();
    }
};

// The next line of [*cursor, end) as a new NUL-terminated text; the cursor
// moves past its LF.
char* take_line(const char*& cursor, const char* end) {
    const char* line_end = static_cast<const char*>(memchr(cursor, '\n', end - cursor));
    if (!line_end)
        line_end = end;
    size_t length = line_end - cursor;
    char* line = static_cast<char*>(malloc(length + 1));
    memcpy(line, cursor, length);
    line[length] = '\0';
    cursor = line_end < end ? line_end + 1 : end;
    return line;
}

// One form object per kind of body (none, urlencoded, multipart), made on
// first use and kept, as a request keeps its one form: a class object keeps
// its descendants, so a new form per input would pile up. Its request
// description takes each input's content type and query string; switching
// the client charset between two UTF-8 charsets makes every read parse
// the input again.
struct Form_slot {
    Cgi_request request_info;
    Charset_context* charsets;
    VForm* form;
};
Form_slot form_slots[3];
Charset* second_utf8 = nullptr;

Form_slot& slot_for(const char* content_type) {
    int kind = strncasecmp(content_type, "application/x-www-form-urlencoded", 33) == 0 ? 1
               : strncasecmp(content_type, "multipart/form-data", 19) == 0 ? 2
                                                                            : 0;
    Form_slot& slot = form_slots[kind];
    if (!slot.form) {
        slot.request_info = {};
        slot.request_info.method = "POST";
        slot.request_info.content_type = content_type;
        slot.charsets = new Charset_context();
        slot.form = new VForm(*slot.charsets, slot.request_info);
    }
    return slot;
}

void read_form(char* content_type, char* query, const char* body, size_t length) {
    // As the request reads it: the body followed by a NUL.
    char* posted = static_cast<char*>(malloc(length + 1));
    memcpy(posted, body, length);
    posted[length] = '\0';
    Form_slot& slot = slot_for(content_type);
    slot.request_info.content_type = content_type;
    slot.request_info.query_string = *query ? query : nullptr;
    slot.request_info.post_data = posted;
    slot.request_info.post_size = length;
    slot.request_info.content_length = length;
    Charset& utf8 = Charset_registry::utf8();
    slot.charsets->client = slot.charsets->client == &utf8 ? second_utf8 : &utf8;
    for (const char* name : {"fields", "tables", "files", "imap", "a", "f"}) {
        try {
            slot.form->read_element(String(name, L_CLEAN));
        } catch (const Exception&) {
        }
    }
    slot.request_info.content_type = "";
    slot.request_info.query_string = nullptr;
    slot.request_info.post_data = nullptr;
    slot.request_info.post_size = 0;
    free(posted);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    GC_INIT();
    second_utf8 = new Charset(nullptr, nullptr, String::Chars("UTF-8", 0));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* cursor = reinterpret_cast<const char*>(data);
    const char* end = cursor + size;
    char* content_type = take_line(cursor, end);
    char* query = take_line(cursor, end);
    size_t length = end - cursor;

    char* exact = static_cast<char*>(malloc(length ? length : 1));
    memcpy(exact, cursor, length);
    Bounds_checker checker(exact, length);
    try {
        read_multipart(content_type, exact, length, checker);
    } catch (const Exception&) {
    }
    free(exact);

    read_form(content_type, query, cursor, length);
    free(content_type);
    free(query);
    return 0;
}
