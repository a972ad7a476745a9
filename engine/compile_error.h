// Compile errors: the message a failing grammar or declaration action leaves
// in the compile state, and the "zorvel.compile" exception that reports it
// with the file name, line and column where the analysis stopped.
#ifndef ZORVEL_ENGINE_COMPILE_ERROR_H
#define ZORVEL_ENGINE_COMPILE_ERROR_H

class Compile_state;

// Writes the printf-formatted message into state.error, cut to 1023
// characters. The action that calls it then ends the analysis.
void set_compile_error(Compile_state& state, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The place to report for an error met at state's current position, line and
// column counted from 0: one column back from the last byte read, and, unless
// the body is in explicit-result mode, once more when that lands on column
// 0, so that an error at the first byte of a line is reported at the end of
// the line before. Never before the first line and column.
void compile_error_position(const Compile_state& state, int& line, int& column);

// Raises the "zorvel.compile" exception without source whose comment is
// "file(line:column): message", line and column counted from 1, for the
// message in state.error.
[[noreturn]] void raise_compile_error(const Compile_state& state, const char* file_name);

#endif
