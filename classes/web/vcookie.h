// VCookie: the $cookie object of one request: the cookies the client sent
// (HTTP_COOKIE, read on the first element read and again after a change of
// the source or client charset) and the ones the script sets or deletes,
// which leave as Set-Cookie headers when the response is sent.
#ifndef ZORVEL_CLASSES_WEB_VCOOKIE_H
#define ZORVEL_CLASSES_WEB_VCOOKIE_H

#include "core/value.h"

class Charset;
class Charset_context;
struct Cgi_request;
struct Front_context;

class VCookie : public Value {
public:
    VCookie(Charset_context& charsets, Cgi_request& request_info);

    const char* type_name() const override { return "cookie"; }
    // "CLASS", "CLASS_NAME", "fields" (what the client sent with the
    // script's settings and deletions applied), else one cookie's value.
    Value* read_element(const String& name) override;
    // A value with non-empty text (for a hash: its "value") sets the
    // cookie, any other deletes it.
    Element_store write_element(const String& name, Value* value, bool replace_only) override;
    VStateless_class* class_of() const override { return nullptr; }

    // Sends one Set-Cookie header for each cookie set, then one for each
    // cookie deleted, in the order the script gave them.
    void send_headers(Front_context* context);

private:
    Charset_context& charsets_;
    Cgi_request& request_info_;
    HashStringValue* received_;
    HashStringValue* assigned_;
    HashStringValue* deleted_;
    const Charset* filled_source_charset_;
    const Charset* filled_client_charset_;

    bool fill_is_stale() const;
    void fill();
    void fill_if_stale() {
        if (fill_is_stale())
            fill();
    }
    // The header text: name=value and the attributes, with the expiry and
    // the path settled.
    const String& cookie_text(const String& name, Value& value, bool deleting) const;
    void output_cookie(Front_context* context, const String& name, Value& value, bool deleting) const;
};

#endif
