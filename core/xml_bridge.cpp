// libxml2/libxslt set-up: memory hooks into the collected heap, initialisation
// in the order the libraries need, and the collector of their error messages.
#include "core/xml_bridge.h"

#include <cstdarg>
#include <cstring>

#include <libexslt/exslt.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxslt/extensions.h>
#include <libxslt/xsltutils.h>

#include "core/memory.h"
#include "core/text_format.h"

namespace {

const size_t collector_text_size = 5120;

struct Error_collector {
    char text[collector_text_size];
    size_t used;
};
Error_collector* collector = nullptr;

void xml_free(void* block) { GC_FREE(block); }

void* xml_malloc(size_t size) {
    void* result = GC_MALLOC(size);
    if (!result)
        report_out_of_memory("allocate XML compsite memory", size);
    return result;
}

void* xml_malloc_atomic(size_t size) {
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
    size_t size = strlen(text) + 1;
    char* copy = static_cast<char*>(GC_MALLOC_ATOMIC(size));
    if (!copy)
        report_out_of_memory("duplicate XML string", size);
    memcpy(copy, text, size);
    return copy;
}

}  // namespace

void xml_route_memory_to_collected_heap() {
    xmlGcMemSetup(xml_free, xml_malloc, xml_malloc_atomic, xml_realloc, xml_strdup);
}

void xml_initialize_libraries() {
    exsltRegisterAll();
    xsltRegisterTestModule();
    xmlDefaultSAXHandlerInit();
    xmlInitParser();
    xmlSubstituteEntitiesDefault(1);
    xmlLoadExtDtdDefaultValue |= XML_DETECT_IDS | XML_COMPLETE_ATTRS;
    xmlSetGenericErrorFunc(nullptr, xml_generic_error);
    xsltSetGenericErrorFunc(nullptr, xml_generic_error);
}

void xml_generic_error(void*, const char* format, ...) {
    if (!collector) {
        collector = static_cast<Error_collector*>(GC_MALLOC_ATOMIC(sizeof(Error_collector)));
        if (!collector)
            report_out_of_memory("allocate clean", sizeof(Error_collector));
        collector->text[0] = 0;
        collector->used = 0;
    }
    va_list args;
    va_start(args, format);
    collector->used += static_cast<size_t>(
        zv_vsnprintf(collector->text + collector->used, collector_text_size - collector->used, format, args));
    va_end(args);
}

bool have_xml_generic_errors() { return collector != nullptr; }

const char* take_xml_generic_errors() {
    Error_collector* taken = collector;
    collector = nullptr;
    return taken && taken->text[0] ? taken->text : nullptr;
}
