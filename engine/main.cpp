// main: the start-up sequence of the interpreter. Detects CGI or command-line
// mode, reads the options, fills the request description from the environment
// with its consistency checks, sets up the process and runs the request; an
// exception that escapes ends on the last-resort page.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gc.h>

#include "core/exception.h"
#include "core/memory.h"
#include "core/process.h"
#include "core/single_thread.h"
#include "core/text_format.h"
#include "engine/cgi_request.h"
#include "engine/front_end.h"
#include "engine/request.h"
#include "engine/version.h"

namespace {

const char* nonempty_env(const char* name) {
    const char* value = getenv(name);
    return value && *value ? value : nullptr;
}

bool detect_cgi_mode() {
    bool server_set = getenv("SERVER_SOFTWARE") || getenv("SERVER_NAME") || getenv("GATEWAY_INTERFACE") ||
                      getenv("REQUEST_METHOD");
    return server_set && !getenv("ZORVEL_VERSION");
}

// Reads the options of the command line; returns the script name and stores
// its index. Ends the process through usage on -h, bad options or no script.
const char* read_command_line(int argc, char** argv) {
    const char* program = argv[0];
    int next_free = 1;  // the next argument not yet taken
    int index = 1;
    for (; index < argc && argv[index][0] == '-'; index++) {
        if (index >= next_free)
            next_free = index + 1;
        for (const char* letter = argv[index] + 1; *letter; letter++) {
            switch (*letter) {
            case 'f':
                if (next_free < argc)
                    front_state.config_path = argv[next_free++];
                break;
            case 'h':
                usage(program);
            default:
                fprintf(stderr, "%s: invalid option '%c'\n", program, *letter);
                usage(program);
            }
        }
        if (next_free > index + 1)
            index = next_free - 1;  // arguments taken by "f" are not scanned as options
    }
    if (index >= argc) {
        fprintf(stderr, "%s: file not specified\n", program);
        usage(program);
    }
    front_state.script_index = index;
    return argv[index];
}

bool file_exists(const char* path) {
    struct stat info;
    return stat(path, &info) == 0;
}

// Chooses the configuration script: -f, the environment, else "auto.z" beside
// the program when it exists.
void choose_config_script() {
    if (front_state.config_path) {
        front_state.config_must_exist = true;
        return;
    }
    if (const char* named = getenv("CGI_ZORVEL_CONFIG") ? getenv("CGI_ZORVEL_CONFIG")
                                                         : getenv("REDIRECT_CGI_ZORVEL_CONFIG")) {
        front_state.config_path = named;
        front_state.config_must_exist = true;
        return;
    }
    char directory[zv_path_buffer_size];
    char path[zv_path_buffer_size];
    if (!zv_compose_path(directory, sizeof directory, "%s", front_state.program_name))
        front_die(&front_context, "configuration path is too long");
    char* cut = strrchr(directory, '/');
    if (!cut)
        cut = strrchr(directory, '\\');
    if (cut)
        *cut = 0;
    else
        zv_compose_path(directory, sizeof directory, ".");
    if (!zv_compose_path(path, sizeof path, "%s/auto.z", directory))
        front_die(&front_context, "configuration path is too long");
    front_state.config_must_exist = false;
    front_state.config_path = file_exists(path) ? safe_strdup(path) : nullptr;
}

// The page of an exception that escaped the request: its comment as text/plain.
void send_last_resort_page(const Exception& e, bool header_only) {
    const char* comment = e.comment() && *e.comment() ? e.comment() : "<no comment>";
    char text[1024];
    int length = zv_snprintf(text, sizeof text, "Unhandled exception %s", comment);
    front_log(&front_context, "%s", text);
    char length_text[32];
    zv_snprintf(length_text, sizeof length_text, "%d", length);
    front_add_header(&front_context, "Content-Type", "text/plain");
    front_add_header(&front_context, "Content-Length", length_text);
    front_send_header(&front_context);
    if (!header_only)
        front_send_body(&front_context, text, static_cast<size_t>(length));
}

// The collector would find the main thread's stack by reading and parsing
// /proc/self/maps, a good part of a short CGI run; the C library already
// knows where the stack ends, so the collector starts from that.
extern "C" void* __libc_stack_end;
void start_collector_quickly() {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GC_stackbottom = static_cast<char*>(__libc_stack_end);
#pragma GCC diagnostic pop
    GC_init();
}

// The request of this process, null before it is built and once destroyed.
Request* built_request = nullptr;

// Builds the request in the mode's default output language and runs it with
// the chosen configuration script.
void run_request(Cgi_request& cgi_request, bool header_only) {
    built_request = new Request(&front_context, cgi_request, front_state.cgi_mode ? L_OPTIMIZED_HTML : L_AS_IS);
    front_state.running_request = built_request;
    set_current_request(built_request);
    choose_config_script();
    built_request->run(front_state.config_path, front_state.config_must_exist, header_only);
    front_log_pending_signals();
    set_current_request(nullptr);
    front_state.running_request = nullptr;
}

// Destroys the request, which runs its cleanups. The pointer is cleared
// first, so a cleanup that fails never leads to a second destruction.
void destroy_request() {
    Request* request = built_request;
    built_request = nullptr;
    front_state.running_request = nullptr;
    set_current_request(nullptr);
    delete request;
}

}  // namespace

int main(int argc, char** argv) {
    // Collection stays off for the life of the process (GC_disable raises the
    // same "don't collect" counter that GC_dont_gc names); it runs only when a
    // script asks for it.
    zv_collection_off();
    start_collector_quickly();
    GC_set_java_finalization(0);

    const char* failed_signal = nullptr;
    if (!front_install_signal_handlers(&failed_signal))
        front_die(&front_context, "Can not set handler for %s", failed_signal);

    front_state.argv = argv;
    front_state.program_name = argv[0] ? argv[0] : "zorvel";
    umask(002);

    front_state.cgi_mode = detect_cgi_mode();
    const char* script = front_state.cgi_mode ? nonempty_env("PATH_TRANSLATED") : read_command_line(argc, argv);
    char script_path[zv_path_buffer_size];
    bool script_path_fits = zv_full_path(script, script_path) != nullptr;

    const char* method = getenv("REQUEST_METHOD");
    bool header_only = method && strcasecmp(method, "HEAD") == 0;

    zv_net_startup();
    static Cgi_request cgi_request;
    try {
        process_init();
        if (!script_path_fits)
            front_die(&front_context, "script path is too long");
        if (!*script_path)
            front_die(&front_context, "Zorvel/%s", ZORVEL_VERSION_TEXT);
        fill_cgi_request(cgi_request, safe_strdup(script_path), argv);
        front_state.current_cgi_request = &cgi_request;
        if (front_state.cancelled)
            front_die(&front_context, "Execution canceled");
        run_request(cgi_request, header_only);
        process_done();
        zv_net_cleanup();
        destroy_request();
    } catch (const Exception& e) {
        try {
            destroy_request();
        } catch (const Exception& cleanup_failure) {
            // The page tells of the first failure; the log keeps this one.
            front_log(&front_context, "request cleanup failed: %s",
                      cleanup_failure.comment() && *cleanup_failure.comment() ? cleanup_failure.comment()
                                                                               : "<no comment>");
        }
        send_last_resort_page(e, header_only);
    }
    front_log_pending_signals();
    fflush(stdout);
    return 0;
}
