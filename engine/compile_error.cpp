// Compile errors: the message of a failing action and the positioned
// "zorvel.compile" exception.
#include "engine/compile_error.h"

#include <cstdarg>
#include <cstdio>

#include "core/exception.h"
#include "engine/compile_state.h"

void set_compile_error(Compile_state& state, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(state.error, sizeof state.error, format, args);
    va_end(args);
}

namespace {

// One column back; from column 0, to the end of the line before.
void step_back(const Compile_state& state, int& line, int& column) {
    if (column > 0) {
        --column;
        return;
    }
    if (line <= 0)
        return;
    --line;
    column = state.last_line_end_column;
}

}  // namespace

void compile_error_position(const Compile_state& state, int& line, int& column) {
    line = state.line;
    column = state.column;
    step_back(state, line, column);
    if (!state.explicit_result && column == 0)
        step_back(state, line, column);
    if (line < 0)
        line = 0;
    if (column < 0)
        column = 0;
}

void raise_compile_error(const Compile_state& state, const char* file_name) {
    int line, column;
    compile_error_position(state, line, column);
    throw Exception("zorvel.compile", nullptr, "%s(%d:%d): %s", file_name, line + 1, column + 1, state.error);
}
