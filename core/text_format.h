// Bounded printf-style formatting: every message, log line and header of the
// system is formatted through these, and they never fail: they cut. Beside them
// is the formatting of one number with a printf format that a script gives.
#ifndef ZORVEL_CORE_TEXT_FORMAT_H
#define ZORVEL_CORE_TEXT_FORMAT_H

#include <cstdarg>
#include <cstddef>

// Formats into size bytes: at most size - 1 characters and a NUL. Returns the
// count of characters stored; size 0 writes nothing and gives 0; an output error
// stores the empty text and gives 0.
int zv_vsnprintf(char* buffer, size_t size, const char* format, va_list args);
int zv_snprintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// What argument a script-given format takes. The values are fixed: callers
// compare them with the numbers 0 to 3.
enum Format_conversion_kind {
    FORMAT_INVALID = 0,   // not exactly one allowed conversion
    FORMAT_SIGNED = 1,    // "d", "i": a 32-bit signed integer
    FORMAT_UNSIGNED = 2,  // "u", "o", "x", "X": a 32-bit unsigned integer
    FORMAT_REAL = 3,      // "f", "e", "E", "g", "G": a double
};

// The kind of the one conversion in format: "%", any of the flags "-", "+",
// space, "#", "0", optional width digits, optionally "." and precision digits,
// the conversion letter, and nothing else. Null, "%%", a length modifier, a "*"
// width or text around the conversion give FORMAT_INVALID.
Format_conversion_kind format_conversion_kind(const char* format);

// The number formatted with format (null or empty means "%d") into new text in
// collected memory: truncated toward zero to a 32-bit int for FORMAT_SIGNED
// (out of range gives -2147483648), to a 64-bit int whose low 32 bits print
// unsigned for FORMAT_UNSIGNED, as is for FORMAT_REAL. Throws "zorvel.runtime"
// for an invalid format and for output of 39 or more characters.
const char* format_double(const char* format, double number);

#endif
