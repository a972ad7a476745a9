// Process set-up: the cache registry, the allocators of PCRE and the XML
// libraries pointed at the collected heap, the digit table, the XML libraries.
#include "core/process.h"

#include <cstring>

#include <pcre.h>

#include "core/cord/cord.h"
#include "core/memory.h"
#include "core/xml_bridge.h"
#include "services/cache_managers.h"

int16_t hex_value[256];

namespace {

Request* the_current_request = nullptr;
Cache_managers* the_cache_managers = nullptr;

void* pcre_gc_malloc(size_t size) { return GC_MALLOC(size); }
void pcre_gc_free(void* block) { GC_FREE(block); }

void report_rope_out_of_memory() { report_out_of_memory("expand string", 0); }

void fill_hex_value() {
    memset(hex_value, 0, sizeof hex_value);
    for (int digit = 1; digit <= 9; digit++)
        hex_value['0' + digit] = static_cast<int16_t>(digit);
    for (int letter = 0; letter < 6; letter++) {
        hex_value['A' + letter] = static_cast<int16_t>(10 + letter);
        hex_value['a' + letter] = static_cast<int16_t>(10 + letter);
    }
}

}  // namespace

void process_init() {
    the_cache_managers = new Cache_managers();
    xml_route_memory_to_collected_heap();
    // A null result of the hook goes back to PCRE, which reports its own failure.
    pcre_malloc = pcre_gc_malloc;
    pcre_free = pcre_gc_free;
    fill_hex_value();
    CORD_oom_fn = report_rope_out_of_memory;
    xml_initialize_libraries();
}

void process_done() {
    delete the_cache_managers;
    the_cache_managers = nullptr;
}

void set_current_request(Request* request) { the_current_request = request; }
Request* current_request() { return the_current_request; }
Cache_managers* cache_managers() { return the_cache_managers; }
