// Sending the page of a request: the cookie headers, the header lines of the
// response fields, the content type and disposition derived from the body,
// then the body: text from memory (transcoded to the client charset unless
// it has a non-text content type of its own) or a file from disk, sent
// unchanged in pieces, whole or as one byte range.
//
// Everything that can fail is done before the first header line is written:
// the disk file is stat-ed, its date checked, the range decided, every field
// formatted and the memory body transcoded. A failure therefore leaves no
// header block behind, and the exception report writes the only one.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "classes/data/vdate.h"
#include "classes/web/vcookie.h"
#include "classes/web/vfile.h"
#include "classes/web/vresponse.h"
#include "core/array.h"
#include "core/charset.h"
#include "core/exception.h"
#include "core/file_access.h"
#include "core/header_value.h"
#include "core/string.h"
#include "core/vhash.h"
#include "core/vstring.h"
#include "engine/byte_range.h"
#include "engine/front_end.h"
#include "engine/request.h"

namespace {

const size_t file_piece_size = 10240;

String::Chars key(const char* name) { return String::Chars(name, strlen(name)); }

// One header line, formatted and ready to go out.
struct Header_line {
    const char* name;
    const char* value;
    size_t length;
};

// The text after the last backslash, then after the last "/".
const char* base_name(const char* path) {
    if (const char* backslash = strrchr(path, '\\'))
        path = backslash + 1;
    if (const char* slash = strrchr(path, '/'))
        path = slash + 1;
    return path;
}

// Whether a body of this content type is text to transcode: no type, or a
// type (for a hash, its "value") that starts with "text/".
bool is_text_content_type(Value* content_type) {
    if (!content_type)
        return true;
    Value* type = content_type;
    if (HashStringValue* hash = content_type->to_hash()) {
        type = hash->get(key("value"));
        if (!type)
            return true;
    }
    const String* text = type->to_string();
    return !text || strncmp(text->flatten(), "text/", 5) == 0;
}

// The script's field as a header line: the name in the uri language, the
// value formatted with its tainted parts in the uri language, both escaped
// and transcoded to the client charset.
Header_line format_response_field(const String::Chars& name, Value& value, const Charset_context& charsets) {
    Header_line line;
    line.name = String::untaint_to_client_cstr(String(name, L_URI), L_URI, &charsets);
    String& formatted = format_header_value(value, L_URI, false, false);
    line.value = String::untaint_to_client_cstr(formatted, L_URI, &charsets, &line.length);
    return line;
}

const char* decimal(uint64_t number) {
    char* text = safe_malloc_text(24);
    snprintf(text, 24, "%" PRIu64, number);
    return text;
}

}  // namespace

// What a disk file to be sent turned out to be, found before any header:
// its spec, size, date, the range to send and, when there is a body to
// send, its first piece (so that opening and reading it has worked too).
struct Request::Disk_file {
    const String* spec;
    uint64_t size;
    Byte_range range;
    Value* date;
    // The Last-Modified text, made when it is sent.
    const char* date_text;
    char* buffer;
    size_t first_piece;
};

Request::Disk_file Request::examine_disk_file(VFile& body, Value& file_field, bool header_only) {
    Disk_file file;
    file.spec = &disk_path(file_field.string_or_throw());
    off_t size = 0;
    time_t access_time, modification_time, change_time;
    zv_stat_file(*file.spec, size, access_time, modification_time, change_time, true);
    file.size = size < 0 ? 0 : static_cast<uint64_t>(size);
    if (Value* mdate = body.fields().get(key("mdate"))) {
        if (!mdate->as_type("date"))
            throw Exception("zorvel.runtime", nullptr, "mdate must be a date");
        file.date = mdate;
    } else {
        if (modification_time < 0)
            throw Exception("date.range", nullptr, "invalid datetime");
        file.date = new VDate(modification_time);
    }
    file.date_text = nullptr;
    file.range = answer_byte_range(front_get_env(front_context_, "HTTP_RANGE"), file.size);
    file.buffer = nullptr;
    file.first_piece = 0;
    bool has_body = file.range.kind == Byte_range::WHOLE || file.range.kind == Byte_range::PARTIAL;
    if (!header_only && has_body && file.range.length > 0) {
        file.buffer = safe_malloc_text(file_piece_size + 1);
        file.first_piece = read_piece(file, file.range.offset, file.range.length);
    }
    return file;
}

size_t Request::read_piece(const Disk_file& file, uint64_t offset, uint64_t left) {
    size_t piece = left < file_piece_size ? static_cast<size_t>(left) : file_piece_size;
    File_read_outcome read = zv_read_file(*charsets_, *file.spec, false, nullptr, true, file.buffer,
                                          static_cast<off_t>(offset), static_cast<off_t>(piece), false);
    if (read.length && read.data != file.buffer)
        memcpy(file.buffer, read.data, read.length);
    return read.length < piece ? read.length : piece;
}

void Request::send_response(VFile& body, bool header_only, bool download) {
    HashStringValue& fields = response().fields();

    Value* content_type = body.fields().get(key("content-type"));
    const String* name = nullptr;
    Value* file_field = body.fields().get(key("file"));
    if (Value* name_field = body.fields().get(key("name")))
        name = &name_field->string_or_throw();
    else if (file_field)
        name = new String(base_name(file_field->string_or_throw().flatten()), L_CLEAN);
    if (name && strcmp(name->flatten(), "noname.dat") != 0) {
        VHash& disposition = *new VHash();
        disposition.modifiable_hash().put(key("value"),
                                          new VString(*new String(download ? "attachment" : "inline", L_CLEAN)));
        disposition.modifiable_hash().put(key("filename"), new VString(*name));
        fields.put(key("content-disposition"), &disposition);
        if (!content_type)
            content_type = new VString(content_type_for(*name));
    }
    if (content_type)
        fields.put(key("content-type"), content_type);
    else if (!fields.get(key("content-type")))
        fields.put(key("content-type"), new VString(*new String("text/html", L_CLEAN)));

    Disk_file disk_file{};
    const char* data = nullptr;
    size_t length = 0;
    if (file_field)
        disk_file = examine_disk_file(body, *file_field, header_only);
    else {
        data = body.value_ptr();
        length = body.length();
        if (is_text_content_type(content_type)) {
            Text_buffer transcoded = Charset::transcode(data, length, *charsets_->source, *charsets_->client);
            data = transcoded.text;
            length = transcoded.length;
        }
    }
    // A range answer brings its own status, which stands in for the script's.
    bool range_status = file_field && disk_file.range.status();

    Array<Header_line> lines;
    bool last_modified = true;
    for (HashStringValue::Pair* pair = fields.first(); pair; pair = pair->next) {
        const char* field_name = String::Chars(pair->key).flatten();
        if (!strcmp(field_name, "body") || !strcmp(field_name, "download") || !strcmp(field_name, "charset"))
            continue;
        if (range_status && !strcasecmp(field_name, "status"))
            continue;
        lines.push(format_response_field(String::Chars(pair->key), *pair->value, *charsets_));
        if (!strcasecmp(field_name, "last-modified"))
            last_modified = false;
    }

    if (file_field && last_modified)
        disk_file.date_text = format_header_value(*disk_file.date, L_AS_IS, true, false).flatten();

    cookie().send_headers(front_context_);
    for (const Header_line& line : lines)
        front_add_header(front_context_, line.name, line.value, line.length);
    if (file_field) {
        send_file(header_only, disk_file, last_modified);
        return;
    }
    front_add_header(front_context_, "content-length", decimal(length));
    front_send_header(front_context_);
    if (!header_only)
        front_send_body(front_context_, data, length);
}

void Request::send_file(bool header_only, const Disk_file& file, bool last_modified) {
    front_add_header(front_context_, "accept-ranges", "bytes");
    const Byte_range& range = file.range;
    if (const char* status = range.status())
        front_add_header(front_context_, "status", status);
    if (range.kind != Byte_range::WHOLE && range.kind != Byte_range::PARTIAL) {
        front_send_header(front_context_);
        return;
    }
    if (range.kind == Byte_range::PARTIAL) {
        char content_range[80];
        snprintf(content_range, sizeof content_range, "bytes %" PRIu64 "-%" PRIu64 "/%" PRIu64, range.offset,
                 range.last, file.size);
        front_add_header(front_context_, "content-range", content_range);
    }
    front_add_header(front_context_, "content-length", decimal(range.length));
    if (last_modified)
        front_add_header(front_context_, "last-modified", file.date_text);
    front_send_header(front_context_);
    if (header_only)
        return;

    // The first piece was read before the headers; the loop goes on from it.
    uint64_t offset = range.offset;
    uint64_t left = range.length;
    size_t piece = file.first_piece;
    while (piece > 0) {
        front_send_body(front_context_, file.buffer, piece);
        offset += piece;
        left -= piece;
        if (left == 0 || front_state.cancelled)
            break;
        piece = read_piece(file, offset, left);
    }
}
