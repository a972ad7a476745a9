// The request's side of the XML input handlers (core/xml_input_handlers.h):
// method URLs run methods of MAIN, loopback URLs are read from under the
// document root, and files are read with the request's charsets and its
// HTTP client.
#ifndef ZORVEL_ENGINE_XML_REQUEST_HOOKS_H
#define ZORVEL_ENGINE_XML_REQUEST_HOOKS_H

// Gives the input handlers the current request's services. A static
// initialiser of this unit calls it too; calling it again does no harm.
void install_xml_request_hooks();

#endif
