// Bounded printf-style formatting: every message, log line and header of the
// system is formatted through these, and they never fail: they cut.
#ifndef ZORVEL_CORE_TEXT_FORMAT_H
#define ZORVEL_CORE_TEXT_FORMAT_H

#include <cstdarg>
#include <cstddef>

// Formats into size bytes: at most size - 1 characters and a NUL. Returns the
// count of characters stored; size 0 writes nothing and gives 0; an output error
// stores the empty text and gives 0.
int zv_vsnprintf(char* buffer, size_t size, const char* format, va_list args);
int zv_snprintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

#endif
