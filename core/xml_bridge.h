// The process-wide glue between the interpreter and libxml2/libxslt/libexslt:
// allocation through the collected heap, one-time initialisation, and the
// collector of the libraries' generic error messages. The input handlers
// are in core/xml_input_handlers.h, the dependency set of stylesheet
// compiles in core/xml_dependencies.h.
#ifndef ZORVEL_CORE_XML_BRIDGE_H
#define ZORVEL_CORE_XML_BRIDGE_H

// Gives libxml2 (and through it libxslt and libexslt) the collected heap.
// The release hook leaves memory to the collector: the libraries release
// nodes (merged text nodes, replaced attributes ...) that a script may still
// hold a wrapper for, so such memory must stay valid while it is reachable.
// Only the first call does anything.
void xml_route_memory_to_collected_heap();
// Initialises the libraries and registers the error collector and the input
// handlers. Only the first call does anything.
void xml_initialize_libraries();

// The generic-error function of both libraries: appends the message to the
// collector buffer (at most 5119 bytes between two takes).
void xml_generic_error(void* context, const char* format, ...);
// True when a message arrived since the last take.
bool have_xml_generic_errors();
// Detaches the collected text: null when nothing or nothing but "" arrived.
const char* take_xml_generic_errors();

// Messages collected so far, set aside while a "zorvel://" method runs
// script code in the middle of a library call, so that the XML calls of
// that code see only their own messages and the interrupted call loses none.
struct Xml_error_buffer;
// The collector starts empty; gives what it held (null: nothing).
Xml_error_buffer* xml_set_aside_generic_errors();
// The set-aside messages come back, followed by those collected since and
// not taken (within the same 5119 bytes).
void xml_put_back_generic_errors(Xml_error_buffer* saved);

#endif
