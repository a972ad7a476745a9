// The form object: parsing the query string, an urlencoded body and a
// multipart body with its uploads.
#include "classes/web/vform.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "classes/data/vtable.h"
#include "classes/web/form_class.h"
#include "classes/web/hash_copy.h"
#include "classes/web/multipart_reader.h"
#include "classes/web/vfile.h"
#include "core/charset.h"
#include "core/charset_registry.h"
#include "core/table.h"
#include "core/url_unescape.h"
#include "core/vhash.h"
#include "core/vint.h"
#include "core/vstring.h"
#include "engine/cgi_request.h"

namespace {

// Parses the query string and the request body into four hashes: first values by name, tables of
// values by name, uploads by name, and image map coordinates. Construction only picks the kind of
// body; parsing waits for an element read and is repeated when the source or client charset
// pointer differs from the one recorded at the last fill. The query is parsed before the body and
// the first value of a name stays in fields_, so a query value hides a body value of the same name
// there, while tables_ keeps both. Names and text values pass through client_text(), which
// transcodes and taints them.
const char urlencoded_type[] = "application/x-www-form-urlencoded";
const char multipart_type[] = "multipart/form-data";

bool starts_with_nocase(const char* text, const char* prefix) {
    // Only the prefix is compared, so parameters after the type, such as a boundary or a charset,
    // do not disturb the match.
    return strncasecmp(text, prefix, strlen(prefix)) == 0;
}

// A decimal integer from at most 1023 bytes: leading blanks and a sign
// allowed, reading stops at the first other byte, no digits give 0.
int read_decimal(const char* text, size_t length) {
    char buffer[1024];
    if (length > sizeof buffer - 1)
        length = sizeof buffer - 1;
    // strtol needs a terminated string, but text is a slice that may have no NUL right after it,
    // hence the bounded copy.
    memcpy(buffer, text, length);
    buffer[length] = '\0';
    return static_cast<int>(strtol(buffer, nullptr, 10));
}

void put(VHash& hash, const String& name, Value* value) { hash.modifiable_hash().put(name.chars(), value); }

}  // namespace

// Turns the parts the multipart reader finds into fields and uploads: a
// part with a file name and data, or with a non-empty file name, is a file;
// a file input left empty is the text field with the empty value.
class Form_part_receiver : public Multipart_receiver {
public:
    explicit Form_part_receiver(VForm& form) : form_(form) {}
    // The null charset makes client_text() read multipart names and values in the client charset;
    // post_charset() is used for urlencoded bodies only.
    void part(const Multipart_part& part) override {
        if (part.file_name && (part.data_length || part.file_name_length))
            form_.append_file(part.name, part.name_length, part.data, part.data_length, part.file_name,
                              part.file_name_length, nullptr);
        else
            form_.append_field(part.name, part.name_length, part.data, part.data_length, nullptr);
    }

private:
    VForm& form_;
};

// Both filled_ pointers start null, so the first read_element() finds the fill stale and parses. A
// body of any other content type leaves POST_NONE and adds no fields.
VForm::VForm(Charset_context& charsets, Cgi_request& request_info)
    : VStateless_class(nullptr, &form_class()),
      charsets_(charsets),
      request_info_(request_info),
      can_have_body_(method_can_have_body(request_info.method)),
      post_charset_detected_(false),
      post_kind_(POST_NONE),
      filled_source_charset_(nullptr),
      filled_client_charset_(nullptr),
      post_charset_(nullptr),
      fields_(new VHash()),
      tables_(new VHash()),
      files_(new VHash()),
      imap_(new VHash()) {
    if (can_have_body_ && request_info.content_type) {
        if (starts_with_nocase(request_info.content_type, urlencoded_type))
            post_kind_ = POST_URLENCODED;
        else if (starts_with_nocase(request_info.content_type, multipart_type))
            post_kind_ = POST_MULTIPART;
    }
}

Charset* VForm::post_charset() {
    // Null is a valid result, so a separate flag records that the lookup was done. Without a body
    // the pointer keeps its initial null.
    if (can_have_body_ && !post_charset_detected_) {
        post_charset_ = charset_from_content_type(request_info_.content_type);
        post_charset_detected_ = true;
    }
    return post_charset_;
}

bool VForm::fill_is_stale() const {
    // Charsets are compared by identity. Writing "charset" on the request or response object
    // replaces these pointers, which is what triggers the next parse.
    return filled_source_charset_ != charsets_.source || filled_client_charset_ != charsets_.client;
}

void VForm::refill() {
    // The append methods only add, so a refill must start from empty hashes; otherwise rows would
    // be doubled and uploads numbered on from the old count.
    fields_->modifiable_hash().clear();
    tables_->modifiable_hash().clear();
    files_->modifiable_hash().clear();
    imap_->modifiable_hash().clear();
    if (const char* query = request_info_.query_string)
        parse_urlencoded(query, strlen(query), nullptr);
    if (post_kind_ == POST_URLENCODED && request_info_.post_data)
        parse_urlencoded(request_info_.post_data, request_info_.post_size, post_charset());
    if (post_kind_ == POST_MULTIPART) {
        Form_part_receiver receiver(*this);
        read_multipart(request_info_.content_type, request_info_.post_data ? request_info_.post_data : "",
                       request_info_.post_size, receiver);
    }
    filled_source_charset_ = charsets_.source;
    filled_client_charset_ = charsets_.client;
}

void VForm::parse_urlencoded(const char* text, size_t length, const Charset* charset) {
    if (!length)
        return;
    // The first raw '?' splits off a tail, in a query and in an urlencoded body alike; an escaped
    // one is still "%3F" here and does not count. "a=1?10,20" gives x = 10 and y = 20 in imap_,
    // then "a=1" is parsed as usual. Without a comma the tail becomes the field "qtail", stored
    // without unescaping.
    if (const char* question = static_cast<const char*>(memchr(text, '?', length))) {
        const char* end = text + length;
        const char* after = question + 1;
        if (const char* comma = static_cast<const char*>(memchr(after, ',', end - after))) {
            put(*imap_, *new String("x", L_CLEAN), new VInt(read_decimal(after, comma - after)));
            put(*imap_, *new String("y", L_CLEAN), new VInt(read_decimal(comma + 1, end - comma - 1)));
        } else {
            append_field("qtail", 5, after, end - after, charset);
        }
        if (question == text)
            return;
        length = question - text;
    }
    const char* end = text + length;
    // Pieces are split before unescaping, so an escaped '&' or '=' stays part of its name or
    // value. "a=1&b&=c" gives a = "1", then "b" and "c" both under "nameless". An empty piece
    // between two '&' adds an empty "nameless" value, but a final '&' adds nothing.
    for (const char* piece = text; piece < end;) {
        const char* amp = static_cast<const char*>(memchr(piece, '&', end - piece));
        const char* piece_end = amp ? amp : end;
        const char* equals = static_cast<const char*>(memchr(piece, '=', piece_end - piece));
        size_t decoded_length = 0;
        if (equals && equals != piece) {
            char* name = unescape_chars(piece, equals - piece, charsets_.client, false, &decoded_length);
            // The next call overwrites decoded_length, so the name's length is saved first.
            size_t name_length = decoded_length;
            char* value = unescape_chars(equals + 1, piece_end - equals - 1, charsets_.client, false,
                                         &decoded_length);
            append_field(name, name_length, value, decoded_length, charset);
        } else {
            const char* value_start = equals ? equals + 1 : piece;
            char* value = unescape_chars(value_start, piece_end - value_start, charsets_.client, false,
                                         &decoded_length);
            append_field("nameless", 8, value, decoded_length, charset);
        }
        if (!amp)
            break;
        piece = amp + 1;
    }
}

String& VForm::client_text(const char* text, size_t length, const Charset* charset, bool unify_line_breaks) const {
    // Everything after the first NUL is dropped here, within the given length.
    length = strnlen(text, length);
    char* unified = nullptr;
    // A copy is made only when there is a CR to replace. It can only shrink: "a\r\nb" goes from
    // four bytes to three. The caller's buffer stays untouched, so a later refill can parse it
    // again.
    if (unify_line_breaks && memchr(text, '\r', length)) {
        unified = safe_malloc_text(length + 1);
        size_t out = 0;
        for (size_t at = 0; at < length; ++at) {
            if (text[at] == '\r') {
                unified[out++] = '\n';
                if (at + 1 < length && text[at + 1] == '\n')
                    ++at;
            } else {
                unified[out++] = text[at];
            }
        }
        unified[out] = '\0';
        text = unified;
        length = out;
    }
    Text_buffer converted = Charset::transcode(text, length, charset ? *charset : *charsets_.client,
                                               *charsets_.source);
    String& result = *new String();
    result.append_cstr_copy(converted.text, converted.length, L_TAINTED);
    return result;
}

void VForm::append_field(const char* name, size_t name_length, const char* value, size_t value_length,
                         const Charset* charset) {
    // Line breaks are unified in values but not in names.
    const String& field_value = client_text(value, value_length, charset, true);
    const String& field_name = client_text(name, name_length, charset, false);
    // Each name has a one-column table with one row per value. For "a=1&a=2" the table holds "1"
    // and "2", while put_if_absent() below keeps "1" in fields_.
    Value* rows = tables_->elements().get(field_name.chars());
    if (!rows) {
        Table_columns* columns = new Table_columns();
        columns->push(new String("field", L_CLEAN));
        rows = new VTable(*new Table(columns, 3));
        put(*tables_, field_name, rows);
    }
    Table_row* row = new Table_row();
    row->push(&field_value);
    rows->to_table()->push(row);
    fields_->modifiable_hash().put_if_absent(field_name.chars(), new VString(field_value));
}

void VForm::append_file(const char* name, size_t name_length, const char* data, size_t data_length,
                        const char* file_name, size_t file_name_length, const Charset* charset) {
    // A file name gets no line break unification; file.set() then strips its directories.
    const String& upload_name = client_text(file_name, file_name_length, charset, false);
    const String& field_name = client_text(name, name_length, charset, false);
    VFile& file = *new VFile();
    file.set(true, data, data_length, upload_name.flatten(), nullptr);
    // The same VFile object goes into both hashes, so a change made through one shows in the
    // other. If the name already has a value, only files_ receives the upload.
    fields_->modifiable_hash().put_if_absent(field_name.chars(), &file);
    Value* uploads = files_->elements().get(field_name.chars());
    if (!uploads) {
        uploads = new VHash();
        put(*files_, field_name, uploads);
    }
    HashStringValue& numbered = *uploads->to_hash();
    // The count before insertion is the key, so uploads of one name are numbered "0", "1", "2" in
    // order of arrival.
    numbered.put(String::from_int(numbered.count()).chars(), &file);
}

Value* VForm::read_element(const String& name) {
    // This check must precede every lookup, since the keys themselves are stored in the source
    // charset of the last fill.
    if (fill_is_stale())
        refill();
    if (name_is(name, "fields"))
        return &new_hash_copy(fields_->elements());
    if (name_is(name, "tables"))
        return &new_hash_copy(tables_->elements());
    if (name_is(name, "files"))
        return &new_hash_copy(files_->elements());
    if (name_is(name, "imap"))
        return &new_hash_copy(imap_->elements());
    // The four names above and the class's elements hide form fields of the same name; such a
    // field can still be reached through the "fields" hash.
    if (Value* element = read_element_for(*this, name))
        return element;
    return fields_->elements().get(name.chars());
}
