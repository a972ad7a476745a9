// Writing files: the locked write that every writer goes through and the
// writing of a whole buffer. Content is replaced in place: the writer holds
// its exclusive lock until the file is cut to the new length, so a reader
// that gets the shared lock afterwards sees the old or the new content
// whole.
#include "core/file_access.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "core/charset.h"
#include "core/exception.h"
#include "core/file_lock.h"
#include "core/file_spec.h"

namespace {

const mode_t execute_bits = 0100 | 010 | 01;

[[noreturn]] void raise_write_failure(int error) {
    throw Exception("file.access", nullptr, "write failed: %s (%d)", strerror(error), error);
}

// Scripts never make executable files: when the file has an execute bit, its
// mode becomes mode & 0666 (which also drops set-user-id, set-group-id and
// sticky).
void drop_execute_bits(int descriptor) {
    struct stat info;
    if (fstat(descriptor, &info) != 0 || !(info.st_mode & execute_bits))
        return;
    fchmod(descriptor, info.st_mode & 0666);
}

// Cuts the file at the current offset; false (errno set) when that fails.
bool cut_at_offset(int descriptor) {
    off_t end = lseek(descriptor, 0, SEEK_CUR);
    return end >= 0 && ftruncate(descriptor, end) == 0;
}

struct Write_request {
    const char* data;
    size_t length;
};

// The write action of zv_write_file: every byte, however many calls it takes.
void write_all(int descriptor, void* context) {
    const Write_request& request = *static_cast<const Write_request*>(context);
    size_t written = 0;
    while (written < request.length) {
        ssize_t result = write(descriptor, request.data + written, request.length - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0)
            raise_write_failure(errno);
        if (result == 0)
            raise_write_failure(EIO);
        written += static_cast<size_t>(result);
    }
}

}  // namespace

bool zv_write_locked(const String& file_name, const char* action_name, File_write_action action, void* context,
                     bool append, bool wait_for_lock, bool fail_on_lock) {
    const char* real_name = file_spec_name(file_name);
    if (access(real_name, W_OK) != 0)
        zv_make_parent_dirs(file_name);
    int descriptor = open(real_name, O_CREAT | O_RDWR | O_CLOEXEC | (append ? O_APPEND : 0), 0664);
    if (descriptor < 0) {
        int error = errno;
        throw Exception(error == EACCES ? "file.access" : nullptr, &file_name,
                        "%s failed: %s (%d), actual filename '%s'", action_name, strerror(error), error, real_name);
    }
    Locked_file file(descriptor);
    int locked = wait_for_lock ? zv_flock_exclusive_waiting(descriptor) : zv_flock_exclusive_once(descriptor);
    if (locked != 0) {
        int error = errno;
        file.release();
        if (!fail_on_lock)
            return false;
        // The text says "shared" for the writer's lock too.
        throw Exception("file.lock", &file_name, "shared lock failed: %s (%d), actual filename '%s'",
                        strerror(error), error, real_name);
    }
    file.mark_locked();
    drop_execute_bits(descriptor);
    try {
        action(descriptor, context);
    } catch (...) {
        if (!append)
            cut_at_offset(descriptor);
        throw;
    }
    // A cut that fails would leave old bytes after the new content.
    if (!append && !cut_at_offset(descriptor))
        raise_write_failure(errno);
    file.release();
    return true;
}

void zv_write_file(const Charset_context& charsets, const String& file_name, const char* data, size_t length,
                   bool as_text, bool append, const Charset* charset) {
    if (as_text && charset) {
        Text_buffer text = Charset::transcode(data, length, *charsets.source, *charset);
        data = text.text;
        length = text.length;
    }
    Write_request request{data, length};
    zv_write_locked(file_name, "write", write_all, &request, append, true, true);
}
