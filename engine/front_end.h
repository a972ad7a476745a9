// The CGI front end: how the rest of the system talks to the web server or the
// terminal. Header and body output, the POST body, the environment, the log
// file, the fatal-error page and the signal handlers, plus the front-end state
// that main sets up (mode, arguments, configuration path, current request).
#ifndef ZORVEL_ENGINE_FRONT_END_H
#define ZORVEL_ENGINE_FRONT_END_H

#include <cstdarg>
#include <cstddef>

#include "engine/cgi_request.h"

class Request;

// The context every front-end function takes first. It carries no data in this
// system; the Request passes it along.
struct Front_context {};

// Front-end state of the process, set by main.
struct Front_state {
    bool cgi_mode = false;
    char** argv = nullptr;
    const char* program_name = nullptr;
    const char* config_path = nullptr;
    bool config_must_exist = false;
    int script_index = 1;
    Cgi_request* current_cgi_request = nullptr;
    Request* running_request = nullptr;
    volatile bool cancelled = false;  // set by SIGPIPE
};
extern Front_state front_state;
extern Front_context front_context;

// Prints "Name: value" (name capitalised) in CGI mode while the running
// request's console has not been written to. CR, LF and NUL in the name or the
// value are written as spaces so that no caller can split the response.
void front_add_header(Front_context* context, const char* name, const char* value);
void front_add_header(Front_context* context, const char* name, const char* value, size_t value_length);
// The blank line that ends the header block; CGI mode only.
void front_send_header(Front_context* context);
// Writes the bytes to standard output unchanged, in both modes.
void front_send_body(Front_context* context, const void* bytes, size_t length);
// Reads standard input into buffer, at most 1 MiB per read, until max bytes or
// the end; returns the count read.
size_t front_read_post(Front_context* context, char* buffer, size_t max);
// The variable's value copied into collected memory, or null when unset.
char* front_get_env(Front_context* context, const char* name);
char** front_environment(Front_context* context);

// One line in the log file. Formats into stack buffers only, so it also serves
// the out-of-memory report.
void front_log(Front_context* context, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes the log lines that signals asked for since the last time; called
// where the process is at a safe point (after header and body writes, at
// the end of the request).
void front_log_pending_signals();
void front_vlog(Front_context* context, const char* format, va_list args);
// Logs the message, sends the fatal-error page and exits with code 1.
[[noreturn]] void front_die(Front_context* context, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same, ending with abort().
[[noreturn]] void front_abort(Front_context* context, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Prints the banner and usage text and exits with code 22.
[[noreturn]] void usage(const char* program_name);

// The absolute form of name in a buffer of 1024 bytes: null gives "", a name
// starting with "/" is copied, another becomes "<cwd>/<name>". Null when the
// path does not fit: a long path is refused, never cut to a shorter one
// that may name another file.
const char* zv_full_path(const char* name, char* buffer);
const size_t zv_path_buffer_size = 1024;

// Composes a path with a printf format into buffer of size bytes; false when
// it does not fit (the buffer then holds "").
bool zv_compose_path(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Installs the SIGUSR1 and SIGPIPE handlers; false when either fails (which
// one is told by failed_signal).
bool front_install_signal_handlers(const char** failed_signal);

#endif
