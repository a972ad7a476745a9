// The input handlers of the XML libraries: every document, stylesheet,
// import, include, external DTD or entity and document() that libxml2 and
// libxslt open is read by the interpreter itself.
//
// Three handler sets, tried in this order:
//   - "zorvel://method/path": the text of the method of MAIN of that name,
//     called with "/path" (tainted) while the output language is xml, its
//     tainted parts escaped for xml; not recorded as a dependency;
//   - "http://localhost/path": the file at path under the document root,
//     read by the file loader; the path is normalised first and a path that
//     climbs above the root is refused; when the file is missing the name
//     goes on to the last set, which fetches it over HTTP;
//   - every other name: read by the file loader ("file://" dropped, other
//     "http://" names fetched over HTTP). The system catalog and names of
//     other URL schemes are refused.
// Files read are recorded in the running dependency collection
// (core/xml_dependencies.h); a name of another scheme, or one fetched over
// HTTP, abandons it, since no modification time can be followed for it.
// A refused name, or a file that is missing, fails to open for good:
// libxml2's own handlers are removed and never see a name. Any other
// failure becomes the document text (the exception's comment), which then
// normally fails to parse and is reported through the error collector.
// No exception ever leaves a handler.
#ifndef ZORVEL_CORE_XML_INPUT_HANDLERS_H
#define ZORVEL_CORE_XML_INPUT_HANDLERS_H

class String;

// What the handlers need from the current request (core/process.h). The
// engine installs the functions, which are called only while a request is
// current; without them or a request a method URL names no method, the
// document root is ".", and files are read with the default charsets and
// without the HTTP client.
struct Xml_request_hooks {
    // The document text of the method of MAIN named method_name, called with
    // parameter while the output language is xml, its tainted parts escaped
    // for xml; null when MAIN has no such method. Raises what the call
    // raises.
    const char* (*run_main_method)(const String& method_name, const String& parameter);
    // The document root of the request description, null when it has none.
    const char* (*document_root)();
    // The whole file as text through the file loader with the request's
    // charsets; every failure raises.
    const char* (*load_text_file)(const String& path);
};

void set_xml_request_hooks(const Xml_request_hooks& hooks);

// Removes libxml2's built-in input handlers and registers the three sets:
// catch-all first, then the loopback set, then the method-URL set, since
// the library asks the set registered last first.
void xml_register_input_handlers();

#endif
