// The raw writer of standard output: the bytes of the page in both the CGI and
// the command-line mode.
#ifndef ZORVEL_CORE_STDOUT_WRITE_H
#define ZORVEL_CORE_STDOUT_WRITE_H

#include <cstddef>

// Writes length bytes of buffer to standard output unchanged (through stdio,
// so they are buffered with the rest of the output).
void stdout_write(const char* buffer, size_t length);

#endif
