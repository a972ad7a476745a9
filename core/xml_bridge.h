// The process-wide glue between the interpreter and libxml2/libxslt/libexslt:
// allocation through the collected heap, one-time initialisation, and the
// collector of the libraries' generic error messages.
#ifndef ZORVEL_CORE_XML_BRIDGE_H
#define ZORVEL_CORE_XML_BRIDGE_H

// Gives libxml2 (and through it libxslt and libexslt) the collected heap.
void xml_route_memory_to_collected_heap();
// Initialises the libraries and registers the error collector and the input
// handlers.
void xml_initialize_libraries();

// The generic-error function of both libraries: appends the message to the
// collector buffer (at most 5119 bytes between two takes).
void xml_generic_error(void* context, const char* format, ...);
// True when a message arrived since the last take.
bool have_xml_generic_errors();
// Detaches the collected text: null when nothing or nothing but "" arrived.
const char* take_xml_generic_errors();

#endif
