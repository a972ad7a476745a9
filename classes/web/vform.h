// VForm: the request's $form, a class object based on the form class. It
// gives the fields of the query string and of an urlencoded or multipart
// POST body (uploads as file values pointing into the posted buffer),
// parsed on the first element read and again whenever the source or the
// client charset has changed since, so names and values stand in the
// charsets in force. Every text from the client is tainted.
#ifndef ZORVEL_CLASSES_WEB_VFORM_H
#define ZORVEL_CLASSES_WEB_VFORM_H

#include <cstddef>

#include "engine/stateless_class.h"

class Charset;
class Charset_context;
class VHash;
struct Cgi_request;

class VForm : public VStateless_class {
public:
    VForm(Charset_context& charsets, Cgi_request& request_info);

    const char* type_name() const override { return "form"; }
    // "fields", "tables", "files" and "imap" as new hashes; the class's
    // elements; else the first value of the field of that name.
    Value* read_element(const String& name) override;

    // The charset named by the body's content type, looked up once; null
    // when it names none or the request has no body.
    Charset* post_charset();

private:
    friend class Form_part_receiver;
    enum Post_kind { POST_NONE, POST_URLENCODED, POST_MULTIPART };

    Charset_context& charsets_;
    Cgi_request& request_info_;
    bool can_have_body_;
    bool post_charset_detected_;
    Post_kind post_kind_;
    const Charset* filled_source_charset_;
    const Charset* filled_client_charset_;
    Charset* post_charset_;
    VHash* fields_;
    VHash* tables_;
    VHash* files_;
    VHash* imap_;

    bool fill_is_stale() const;
    void refill();
    void parse_urlencoded(const char* text, size_t length, const Charset* charset);
    void append_field(const char* name, size_t name_length, const char* value, size_t value_length,
                      const Charset* charset);
    // An upload: the data are not copied. It enters fields when the name is
    // new and files[name] under the next number, never tables.
    void append_file(const char* name, size_t name_length, const char* data, size_t data_length,
                     const char* file_name, size_t file_name_length, const Charset* charset);
    // The bytes up to their first NUL, from charset (null: the client
    // charset) into the source charset, as tainted text.
    String& client_text(const char* text, size_t length, const Charset* charset, bool unify_line_breaks) const;
};

#endif
