// libxml2/libxslt set-up: memory hooks into the collected heap, initialisation
// in the order the libraries need, and the collector of their error messages.
#include "core/xml_bridge.h"

#include <cstdarg>
#include <cstring>

#include <libexslt/exslt.h>
#include <libxml/parser.h>
#include <libxslt/extensions.h>
#include <libxslt/xsltutils.h>

#include "core/memory.h"
#include "core/text_format.h"
#include "core/xml_bridge_compat.h"
#include "core/xml_input_handlers.h"

// The collector's buffer: the text, always NUL-terminated, and the bytes used.
struct Xml_error_buffer {
    // Counts the terminating NUL, so at most 5119 bytes of message fit.
    static const size_t text_size = 5120;
    char text[text_size];
    size_t used;
};

namespace {

// Null means that nothing arrived since the last take; the first message creates the buffer, and
// have_xml_generic_errors relies on this.
Xml_error_buffer* collector = nullptr;

// The libraries release nodes that script wrappers may still point to, so
// released memory is left to the collector, which reclaims it once nothing
// reaches it.
void xml_free(void*) {}

void* xml_malloc(size_t size) {
    // This memory is scanned for pointers, which keeps alive the nodes and strings that a library
    // structure refers to.
    void* result = GC_MALLOC(size);
    if (!result)
        report_out_of_memory("allocate XML compsite memory", size);
    return result;
}

void* xml_malloc_atomic(size_t size) {
    // Atomic blocks are not scanned by the collector, so they suit only data without pointers; a
    // block referenced solely from here could be reclaimed.
    void* result = GC_MALLOC_ATOMIC(size);
    if (!result)
        report_out_of_memory("allocate XML atomic memory", size);
    return result;
}

void* xml_realloc(void* block, size_t size) {
    void* result = GC_REALLOC(block, size);
    if (!result)
        report_out_of_memory("reallocate XML memory", size);
    return result;
}

char* xml_strdup(const char* text) {
    if (!text)
        return nullptr;
    // One byte more for the NUL, which the memcpy below takes along.
    size_t size = strlen(text) + 1;
    char* copy = static_cast<char*>(GC_MALLOC_ATOMIC(size));
    if (!copy)
        report_out_of_memory("duplicate XML string", size);
    memcpy(copy, text, size);
    return copy;
}

Xml_error_buffer* new_error_buffer() {
    // The struct holds no pointers, so atomic memory will do, but that memory is not cleared: both
    // text and used must be set here.
    Xml_error_buffer* buffer = static_cast<Xml_error_buffer*>(safe_malloc_atomic(sizeof(Xml_error_buffer)));
    buffer->text[0] = 0;
    buffer->used = 0;
    return buffer;
}

// Appends as much of text as fits; the rest is dropped.
void append_to_buffer(Xml_error_buffer& buffer, const char* text) {
    // used must not exceed 5119, or this unsigned difference would wrap. With 5000 bytes used, 119
    // more fit and one byte stays for the NUL.
    size_t room = Xml_error_buffer::text_size - 1 - buffer.used;
    size_t length = strlen(text);
    if (length > room)
        length = room;
    memcpy(buffer.text + buffer.used, text, length);
    buffer.used += length;
    buffer.text[buffer.used] = 0;
}

}  // namespace

// Must run before libxml2 allocates anything: a block from its former allocator would later reach
// GC_REALLOC, which knows only blocks of the collected heap.
void xml_route_memory_to_collected_heap() {
    static bool routed = false;
    if (routed)
        return;
    routed = true;
    xmlGcMemSetup(xml_free, xml_malloc, xml_malloc_atomic, xml_realloc, xml_strdup);
}

void xml_initialize_libraries() {
    static bool initialized = false;
    if (initialized)
        return;
    initialized = true;
    exsltRegisterAll();
    xsltRegisterTestModule();
    xmlDefaultSAXHandlerInit();
    xmlInitParser();
    xml_set_entity_substitution_default(1);
    // The bits are added to those already set. Loading the external DTD lets parsers find ID
    // attributes and fill in default attribute values.
    xml_add_external_dtd_loading_bits(XML_DETECT_IDS | XML_COMPLETE_ATTRS);
    xmlSetGenericErrorFunc(nullptr, xml_generic_error);
    // libxslt keeps an error function of its own, so it needs a separate registration; otherwise
    // its messages would go to standard error.
    xsltSetGenericErrorFunc(nullptr, xml_generic_error);
    xml_register_input_handlers();
}

void xml_generic_error(void*, const char* format, ...) {
    if (!collector)
        collector = new_error_buffer();
    va_list args;
    va_start(args, format);
    // Writing starts at the NUL of the previous text, so messages join up: "abc" followed by "de"
    // reads "abcde" with used going from 3 to 5.
    collector->used += static_cast<size_t>(zv_vsnprintf(collector->text + collector->used,
                                                        Xml_error_buffer::text_size - collector->used, format, args));
    va_end(args);
}

bool have_xml_generic_errors() { return collector != nullptr; }

const char* take_xml_generic_errors() {
    // The buffer is given away, not cleared: the next message starts a new one, so the returned
    // text is not overwritten by later errors.
    Xml_error_buffer* taken = collector;
    collector = nullptr;
    return taken && taken->text[0] ? taken->text : nullptr;
}

Xml_error_buffer* xml_set_aside_generic_errors() {
    Xml_error_buffer* saved = collector;
    collector = nullptr;
    return saved;
}

void xml_put_back_generic_errors(Xml_error_buffer* saved) {
    if (!saved)
        return;
    // Appending to the saved buffer keeps the order of arrival: "A" set aside and "B" collected
    // since give "AB". With nothing saved, the current collector simply stays.
    if (collector)
        append_to_buffer(*saved, collector->text);
    collector = saved;
}
