// Process set-up and tear-down, and the process-wide state that outlives the
// Request: the current request, the cache managers, the hexadecimal digit table.
#ifndef ZORVEL_CORE_PROCESS_H
#define ZORVEL_CORE_PROCESS_H

#include <cstdint>

class Request;
class Cache_managers;

// Routes the libraries' allocators to the collected heap, fills the digit
// table and initialises the XML libraries. Called once by main.
void process_init();
// Deletes the cache managers, which release what they keep.
void process_done();

void set_current_request(Request* request);
Request* current_request();

// The registry of process-wide caches, created by process_init.
Cache_managers* cache_managers();

// The value of each hexadecimal digit byte ("1"-"9", "A"-"F", "a"-"f"); 0 for
// "0" and every other byte.
extern int16_t hex_value[256];

#endif
