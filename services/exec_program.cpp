// The child-process runner: pipes, fork and execve, one poll loop that feeds
// the child's input while it drains both outputs, and the wait.
#include "services/exec_program.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/exception.h"
#include "core/file_access.h"
#include "core/file_spec.h"
#include "core/memory.h"

namespace {

const size_t first_output_capacity = 1024;
const size_t read_chunk = 65536;

const char* error_text(int number) {
    const char* text = strerror(number);
    return text && *text ? text : "<unknown>";
}

[[noreturn]] void fail_system_call(const String& program, const char* call, int number) {
    throw Exception("file.execute", &program, "%s error: %s (%d)", call, error_text(number), number);
}

// The three pipes; each end is closed once, by whichever path gets there.
struct Pipes {
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    int error[2] = {-1, -1};

    ~Pipes() {
        for (int* pipe : {input, output, error})
            for (int end = 0; end < 2; ++end)
                close_end(pipe[end]);
    }
    static void close_end(int& descriptor) {
        if (descriptor >= 0)
            close(descriptor);
        descriptor = -1;
    }
};

// SIGPIPE ignored while the parent talks to the child: writing to a child
// that ended without reading gives EPIPE instead of the signal that would
// mark the request as interrupted.
class Sigpipe_shield {
public:
    Sigpipe_shield() {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &saved_);
    }
    ~Sigpipe_shield() { sigaction(SIGPIPE, &saved_, nullptr); }
    Sigpipe_shield(const Sigpipe_shield&) = delete;
    Sigpipe_shield& operator=(const Sigpipe_shield&) = delete;

private:
    struct sigaction saved_;
};

// The directory part of the escaped program path ("" when it has none).
const char* program_directory(const String& program, const char* real_name) {
    const char* slash = strrchr(real_name, '/');
    if (!slash)
        return "";
    size_t length = slash - real_name;
    if (length > exec_max_directory_length)
        throw Exception("file.execute", &program, "working directory name is too long (%u > max %u)",
                        static_cast<unsigned>(length), static_cast<unsigned>(exec_max_directory_length));
    return safe_strdup(real_name, length ? length : 1);
}

char** argument_vector(const char* real_name, const Array<const String*>& arguments) {
    char** vector = safe_malloc_array<char*>(arguments.count() + 2);
    size_t at = 0;
    vector[at++] = const_cast<char*>(real_name);
    for (size_t i = 0; i < arguments.count(); ++i)
        vector[at++] = const_cast<char*>(arguments[i]->flatten());
    vector[at] = nullptr;
    return vector;
}

char** environment_vector(const Exec_environment* environment) {
    size_t count = environment ? environment->count() : 0;
    char** vector = safe_malloc_array<char*>(count + 1);
    size_t at = 0;
    if (environment)
        environment->for_each([&vector, &at](CORD name, const String::Chars& value) {
            String::Chars name_chars(name);
            String::Chars value_chars(value);
            const char* name_text = name_chars.flatten();
            const char* value_text = value_chars.flatten();
            size_t name_length = name_chars.length();
            size_t value_length = value_chars.length();
            char* entry = safe_malloc_text(name_length + value_length + 2);
            memcpy(entry, name_text, name_length);
            entry[name_length] = '=';
            memcpy(entry + name_length + 1, value_text, value_length + 1);
            vector[at++] = entry;
        });
    vector[at] = nullptr;
    return vector;
}

// Closes every descriptor from 3 up, after the pipes went onto 0, 1 and 2:
// the child must not keep our log, database or listening descriptors open.
void close_inherited_descriptors() {
#ifdef SYS_close_range
    if (syscall(SYS_close_range, 3U, ~0U, 0U) == 0)
        return;
#endif
    long highest = sysconf(_SC_OPEN_MAX);
    if (highest < 0 || highest > 65536)
        highest = 65536;
    for (int descriptor = 3; descriptor < highest; ++descriptor)
        close(descriptor);
}

// The child's side: only async-signal-safe calls between fork and execve.
[[noreturn]] void run_child(Pipes& pipes, const char* directory, const char* real_name, char** argv, char** envp) {
    if (dup2(pipes.input[0], 0) < 0 || dup2(pipes.output[1], 1) < 0 || dup2(pipes.error[1], 2) < 0)
        _exit(-errno);
    close_inherited_descriptors();
    signal(SIGCHLD, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    // A directory that cannot be entered is no error: the program then runs
    // where the interpreter runs.
    if (*directory) {
        int entered = chdir(directory);
        (void)entered;
    }
    execve(real_name, argv, envp);
    // _exit, not exit: exit would run the interpreter's atexit handlers and
    // flush its stdio buffers a second time.
    _exit(-errno);
}

void make_non_blocking(int descriptor) { fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK); }

// A byte buffer that doubles when full and keeps one spare byte for a NUL.
struct Growing_buffer {
    char* bytes;
    size_t length = 0;
    size_t capacity;

    explicit Growing_buffer(size_t first) : bytes(safe_malloc_text(first + 1)), capacity(first) {}
    // Reads what the descriptor has; false at its end or on an error.
    bool read_from(int descriptor) {
        if (length == capacity) {
            capacity *= 2;
            bytes = static_cast<char*>(safe_realloc(bytes, capacity + 1));
        }
        size_t room = capacity - length < read_chunk ? capacity - length : read_chunk;
        ssize_t got = read(descriptor, bytes + length, room);
        if (got > 0) {
            length += static_cast<size_t>(got);
            return true;
        }
        return got < 0 && (errno == EINTR || errno == EAGAIN);
    }
};

// Feeds input to the child and drains both of its outputs at the same time.
void exchange(Pipes& pipes, const char* input, size_t input_length, Growing_buffer& out, Growing_buffer& err) {
    Sigpipe_shield shield;
    if (!input_length)
        Pipes::close_end(pipes.input[1]);
    else
        make_non_blocking(pipes.input[1]);
    make_non_blocking(pipes.output[0]);
    make_non_blocking(pipes.error[0]);
    size_t written = 0;
    while (pipes.input[1] >= 0 || pipes.output[0] >= 0 || pipes.error[0] >= 0) {
        struct pollfd waits[3] = {{pipes.input[1], POLLOUT, 0}, {pipes.output[0], POLLIN, 0}, {pipes.error[0], POLLIN, 0}};
        if (poll(waits, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (waits[0].revents) {
            ssize_t put = write(pipes.input[1], input + written, input_length - written);
            if (put > 0)
                written += static_cast<size_t>(put);
            bool retry = put < 0 && (errno == EINTR || errno == EAGAIN);
            if (written == input_length || (put <= 0 && !retry))
                Pipes::close_end(pipes.input[1]);
        }
        if (waits[1].revents && !out.read_from(pipes.output[0]))
            Pipes::close_end(pipes.output[0]);
        if (waits[2].revents && !err.read_from(pipes.error[0]))
            Pipes::close_end(pipes.error[0]);
    }
}

int wait_for(pid_t child) {
    int status = 0;
    pid_t waited;
    do
        waited = waitpid(child, &status, 0);
    while (waited < 0 && errno == EINTR);
    if (waited < 0)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return -2;
}

}  // namespace

Exec_result zv_exec_program(bool forced, const String& program, const Exec_environment* environment,
                            const Array<const String*>& arguments, const char* input, size_t input_length) {
    const char* real_name = file_spec_name(program);
    if (!forced) {
        struct stat info;
        if (stat(real_name, &info) != 0)
            throw Exception("file.missing", &program, "stat failed: %s (%d), actual filename '%s'", error_text(errno),
                            errno, real_name);
        zv_check_owner(program, real_name, info);
    }
    if (arguments.count() > static_cast<size_t>(exec_max_arguments))
        throw Exception("zorvel.runtime", &program, "too many arguments (%d > max %d)",
                        static_cast<int>(arguments.count()), exec_max_arguments);
    const char* directory = program_directory(program, real_name);
    char** argv = argument_vector(real_name, arguments);
    char** envp = environment_vector(environment);

    Pipes pipes;
    for (int* pipe_ends : {pipes.input, pipes.output, pipes.error})
        if (pipe2(pipe_ends, O_CLOEXEC) != 0)
            fail_system_call(program, "pipe", errno);
    pid_t child = fork();
    if (child < 0)
        fail_system_call(program, "fork", errno);
    if (child == 0)
        run_child(pipes, directory, real_name, argv, envp);

    Pipes::close_end(pipes.input[0]);
    Pipes::close_end(pipes.output[1]);
    Pipes::close_end(pipes.error[1]);
    Growing_buffer out(first_output_capacity);
    Growing_buffer err(first_output_capacity);
    exchange(pipes, input, input_length, out, err);

    Exec_result result;
    result.status = wait_for(child);
    out.bytes[out.length] = '\0';
    result.out = out.bytes;
    result.out_length = out.length;
    result.err = new String();
    if (err.length)
        result.err->append_text(err.bytes, err.length, L_TAINTED);
    return result;
}
