// The CGI front end: output of headers and body, the POST body, environment
// access, the log file, the fatal-error page, usage and the signal handlers.
// Nothing on the fatal and logging paths allocates from the collected heap:
// they also report an exhausted heap.
#include "engine/front_end.h"

#include <cerrno>
#include <cstdarg>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "core/header_name.h"
#include "core/memory.h"
#include "core/text_cut.h"
#include "core/text_format.h"
#include "engine/request.h"
#include "engine/version.h"

extern char** environ;

Front_state front_state;
Front_context front_context;

namespace {

const size_t post_chunk_size = 1048576;
const size_t log_message_size = 4096;
const size_t log_line_size = 8192;
const size_t fatal_message_size = 1024;

bool console_allows_headers() {
    return !front_state.running_request || !front_state.running_request->console_was_written();
}

// Writes text to standard output with CR, LF and NUL turned into spaces.
void write_header_text(const char* text, size_t length) {
    for (size_t i = 0; i < length; i++) {
        char c = text[i];
        if (c == '\r' || c == '\n' || c == 0)
            c = ' ';
        fputc(c, stdout);
    }
}

// The directory part of path (cut at its last "/", else its last backslash,
// else "."), written into buffer of buffer_size bytes; false when it does
// not fit.
bool directory_of(const char* path, char* buffer, size_t buffer_size) {
    if (!zv_compose_path(buffer, buffer_size, "%s", path))
        return false;
    char* cut = strrchr(buffer, '/');
    if (!cut)
        cut = strrchr(buffer, '\\');
    if (cut) {
        *cut = 0;
        return true;
    }
    return zv_compose_path(buffer, buffer_size, ".");
}

// The log file for one line: the variable's file, else "zorvel3.log" beside
// the configuration script, else null (standard error).
FILE* open_log_file() {
    const char* named = getenv("CGI_ZORVEL_LOG");
    if (!named)
        named = getenv("REDIRECT_CGI_ZORVEL_LOG");
    if (named) {
        if (FILE* file = fopen(named, "at"))
            return file;
    }
    if (!front_state.config_path)
        return nullptr;
    // A path too long for the buffers goes to standard error instead.
    char directory[zv_path_buffer_size];
    char path[zv_path_buffer_size];
    if (!directory_of(front_state.config_path, directory, sizeof directory) ||
        !zv_compose_path(path, sizeof path, "%s/zorvel3.log", directory))
        return nullptr;
    return fopen(path, "at");
}

void send_fatal_page(const char* message, size_t length) {
    char length_text[32];
    zv_snprintf(length_text, sizeof length_text, "%u", static_cast<unsigned>(length));
    front_add_header(&front_context, "Status", "500");
    front_add_header(&front_context, "Content-Type", "text/plain");
    front_add_header(&front_context, "Content-Length", length_text);
    front_send_header(&front_context);
    front_send_body(&front_context, message, length);
    fflush(stdout);
}

// What the process was doing when a signal came, noted by the handler so
// that the log line can be written later, outside the handler.
enum Signal_moment { SIGNAL_NONE = 0, SIGNAL_OUTSIDE_REQUEST, SIGNAL_READING_DATA, SIGNAL_EXECUTING_CODE };

volatile sig_atomic_t pending_sigusr1 = SIGNAL_NONE;
volatile sig_atomic_t pending_sigpipe = SIGNAL_NONE;

sig_atomic_t signal_moment() {
    if (!front_state.current_cgi_request)
        return SIGNAL_OUTSIDE_REQUEST;
    return front_state.running_request ? SIGNAL_EXECUTING_CODE : SIGNAL_READING_DATA;
}

void log_signal(const char* signal_name, sig_atomic_t moment) {
    const Cgi_request* request = front_state.current_cgi_request;
    if (moment == SIGNAL_OUTSIDE_REQUEST || !request) {
        front_log(&front_context, "%s received before or after processing request", signal_name);
        return;
    }
    front_log(&front_context, "%s received while %s. uri=%s, method=%s, cl=%llu", signal_name,
              moment == SIGNAL_EXECUTING_CODE ? "executing code" : "reading data", request->uri ? request->uri : "",
              request->method ? request->method : "", static_cast<unsigned long long>(request->content_length));
}

// The handlers only note what happened: logging is not safe inside them.
void on_sigusr1(int) { pending_sigusr1 = signal_moment(); }

void on_sigpipe(int) {
    Request* request = front_state.running_request;
    // logs_sigpipe reads a plain field, which is safe here.
    if (request && request->logs_sigpipe())
        pending_sigpipe = signal_moment();
    front_state.cancelled = true;
    if (request)
        request->set_interrupted();
}

}  // namespace

void front_add_header(Front_context* context, const char* name, const char* value) {
    front_add_header(context, name, value, value ? strlen(value) : 0);
}

void front_add_header(Front_context*, const char* name, const char* value, size_t value_length) {
    if (!front_state.cgi_mode || !console_allows_headers())
        return;
    const char* capitalized = capitalize_header_name(name);
    write_header_text(capitalized, strlen(capitalized));
    fputs(": ", stdout);
    if (value)
        write_header_text(value, value_length);
    fputc('\n', stdout);
}

void front_send_header(Front_context*) {
    if (front_state.cgi_mode)
        fputc('\n', stdout);
    front_log_pending_signals();
}

void front_send_body(Front_context*, const void* bytes, size_t length) {
    if (length)
        fwrite(bytes, 1, length, stdout);
    front_log_pending_signals();
}

void front_log_pending_signals() {
    // Each note is taken before its line is written, so a signal during the
    // write is kept for the next time.
    if (sig_atomic_t moment = pending_sigusr1) {
        pending_sigusr1 = SIGNAL_NONE;
        log_signal("SIGUSR1", moment);
    }
    if (sig_atomic_t moment = pending_sigpipe) {
        pending_sigpipe = SIGNAL_NONE;
        log_signal("SIGPIPE", moment);
    }
}

size_t front_read_post(Front_context*, char* buffer, size_t max) {
    size_t total = 0;
    while (total < max) {
        size_t chunk = max - total < post_chunk_size ? max - total : post_chunk_size;
        ssize_t got = read(STDIN_FILENO, buffer + total, chunk);
        if (got <= 0) {
            if (got < 0 && errno == EINTR)
                continue;
            break;
        }
        total += static_cast<size_t>(got);
    }
    return total;
}

char* front_get_env(Front_context*, const char* name) {
    const char* value = getenv(name);
    return value ? safe_strdup(value) : nullptr;
}

char** front_environment(Front_context*) { return environ; }

void front_vlog(Front_context*, const char* format, va_list args) {
    // The whole line goes out in one write, so that lines of processes
    // logging at the same time never interleave.
    char line[log_line_size];
    size_t length = 0;
    time_t now = time(nullptr);
    char now_text[32];
    if (ctime_r(&now, now_text) && *now_text)
        length += static_cast<size_t>(zv_snprintf(line, sizeof line, "[%.*s] [%u] ",
                                                  static_cast<int>(strlen(now_text) - 1), now_text,
                                                  static_cast<unsigned>(getpid())));

    char message[log_message_size];
    size_t message_length = static_cast<size_t>(zv_vsnprintf(message, sizeof message, format, args));
    message_length = squash_whitespace(message, message + message_length);
    length += static_cast<size_t>(zv_snprintf(line + length, sizeof line - length, "%.*s",
                                              static_cast<int>(message_length), message));

    if (const Cgi_request* request = front_state.current_cgi_request)
        length += static_cast<size_t>(zv_snprintf(line + length, sizeof line - length, " [uri=%s, method=%s, cl=%llu]",
                                                  request->uri ? request->uri : "<unknown>",
                                                  request->method ? request->method : "<unknown>",
                                                  static_cast<unsigned long long>(request->content_length)));
    else
        length += static_cast<size_t>(zv_snprintf(line + length, sizeof line - length, " [no request info]"));
    // zv_snprintf leaves the last byte free, so the line feed always fits.
    line[length++] = '\n';

    FILE* file = open_log_file();
    int descriptor = file ? fileno(file) : STDERR_FILENO;
    if (!file)
        fflush(stderr);
    ssize_t written = write(descriptor, line, length);
    (void)written;  // nowhere left to report a failing log
    if (file)
        fclose(file);
}

void front_log(Front_context* context, const char* format, ...) {
    va_list args;
    va_start(args, format);
    front_vlog(context, format, args);
    va_end(args);
}

namespace {

// Logs the message and sends the fatal page; shared by front_die and front_abort.
void report_fatal(Front_context* context, const char* format, va_list args) {
    va_list for_log;
    va_copy(for_log, args);
    front_vlog(context, format, for_log);
    va_end(for_log);
    char message[fatal_message_size];
    size_t length = static_cast<size_t>(zv_vsnprintf(message, sizeof message, format, args));
    send_fatal_page(message, length);
}

}  // namespace

void front_die(Front_context* context, const char* format, ...) {
    va_list args;
    va_start(args, format);
    report_fatal(context, format, args);
    va_end(args);
    exit(1);
}

void front_abort(Front_context* context, const char* format, ...) {
    va_list args;
    va_start(args, format);
    report_fatal(context, format, args);
    va_end(args);
    abort();
}

void usage(const char* program_name) {
    printf("Zorvel/%s\n"
           "\n"
           "Usage: %s [options] file\n"
           "Options are:\n"
           "    -f config_file  Use this config file (/path/to/auto.z)\n"
           "    -h              Display usage information (this message)\n",
           ZORVEL_VERSION_TEXT, program_name);
    exit(22);
}

bool zv_compose_path(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int wanted = vsnprintf(buffer, size, format, args);
    va_end(args);
    if (wanted < 0 || static_cast<size_t>(wanted) >= size) {
        buffer[0] = 0;
        return false;
    }
    return true;
}

const char* zv_full_path(const char* name, char* buffer) {
    if (!name) {
        buffer[0] = 0;
        return buffer;
    }
    if (name[0] == '/')
        return zv_compose_path(buffer, zv_path_buffer_size, "%s", name) ? buffer : nullptr;
    char cwd[zv_path_buffer_size];
    if (!getcwd(cwd, sizeof cwd)) {
        if (errno == ERANGE)
            return nullptr;
        cwd[0] = 0;  // an unreadable current directory gives a path from the root
    }
    return zv_compose_path(buffer, zv_path_buffer_size, "%s/%s", cwd, name) ? buffer : nullptr;
}

bool front_install_signal_handlers(const char** failed_signal) {
    if (signal(SIGUSR1, on_sigusr1) == SIG_ERR) {
        *failed_signal = "SIGUSR1";
        return false;
    }
    if (signal(SIGPIPE, on_sigpipe) == SIG_ERR) {
        *failed_signal = "SIGPIPE";
        return false;
    }
    return true;
}
