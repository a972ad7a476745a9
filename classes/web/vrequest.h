// VRequest: the $request object: the query string, URI, document root,
// program arguments, raw body and charsets of the request; a script may
// switch the source charset and the document root through it.
#ifndef ZORVEL_CLASSES_WEB_VREQUEST_H
#define ZORVEL_CLASSES_WEB_VREQUEST_H

#include "core/value.h"

class Charset_context;
class Request;
class VForm;
class VHash;
struct Cgi_request;

class VRequest : public Value {
public:
    // Takes the program arguments from the script's own on: "0", "1", ...
    VRequest(Request& request, Charset_context& charsets, VForm& form);

    const char* type_name() const override { return "request"; }
    // "charset", "post-charset", "post-body", "CLASS", "CLASS_NAME", "argv",
    // "query", "uri", "document-root", "body"; any other name raises
    // "%s field not found".
    Value* read_element(const String& name) override;
    // "charset" sets the source charset, "document-root" the document root.
    Element_store write_element(const String& name, Value* value, bool replace_only) override;
    VStateless_class* class_of() const override { return nullptr; }

private:
    Request& request_;
    Cgi_request& request_info_;
    Charset_context& charsets_;
    VForm& form_;
    VHash* argv_;
};

#endif
