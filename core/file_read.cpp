// Reading files: the locked read that every reader goes through, the owner
// check, reading a file or part of one (with text mode and its charset
// option), the loader that also fetches "http://" names, and the block read
// of the chunked readers.
#include "core/file_access.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "core/charset.h"
#include "core/charset_registry.h"
#include "core/exception.h"
#include "core/file_lock.h"
#include "core/file_spec.h"
#include "core/memory.h"
#include "core/string.h"
#include "core/text_cut.h"
#include "core/value.h"
#include "services/http_fetch.h"

namespace {

// What a locked read does when something fails.
enum class Read_failure {
    give_false,            // every failure gives false
    raise,                 // every failure raises
    raise_unless_missing,  // a file the open does not find gives false, the rest raises
};

// ENOTDIR counts as missing too: a component in the middle of the path is not a directory, so the
// file cannot exist.
bool is_missing_errno(int error) { return error == ENOENT || error == ENODEV || error == ENOTDIR; }

const char* read_open_error_type(int error) {
    if (is_missing_errno(error))
        return "file.missing";
    if (error == EACCES)
        return "file.access";
    return nullptr;
}

// The lock, the stat record, the owner check and the action, on an open file.
void lock_and_run(Locked_file& file, const String& file_name, const char* real_name, File_read_action action,
                  void* context, bool as_text) {
    // The lock is taken before the stat, so that the size belongs to content no writer holding the
    // exclusive lock is still changing.
    if (zv_flock_shared_waiting(file.descriptor()) != 0) {
        int error = errno;
        throw Exception("file.lock", &file_name, "shared lock failed: %s (%d), actual filename '%s'", strerror(error),
                        error, real_name);
    }
    // Marked before the next step that can throw, so that any release from here on also unlocks.
    file.mark_locked();
    struct stat info;
    // fstat asks about the open descriptor, so the record describes the file being read even if
    // its name has since been given to another one.
    if (fstat(file.descriptor(), &info) != 0) {
        int error = errno;
        throw Exception("file.missing", &file_name, "stat failed: %s (%d), actual filename '%s'", strerror(error),
                        error, real_name);
    }
    // The owner check throws before the action runs, so no content of a foreign file is read.
    zv_check_owner(file_name, real_name, info);
    action(info, file.descriptor(), file_name, real_name, as_text, context);
}

// zv_read_locked with the choice of what a failure does.
bool read_locked(const String& file_name, const char* action_name, File_read_action action, void* context,
                 bool as_text, Read_failure on_failure) {
    const char* real_name;
    try {
        real_name = file_spec_name(file_name);
    } catch (const Exception&) {
        // Only give_false hides a refused name; raise_unless_missing still raises, since a refusal
        // is not a missing file.
        if (on_failure == Read_failure::give_false)
            return false;
        throw;
    }
    // O_CLOEXEC keeps the descriptor from being inherited by programs the process executes.
    int descriptor = open(real_name, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        int error = errno;
        if (on_failure == Read_failure::give_false)
            return false;
        // Only a failed open can count as missing here; a later failure in lock_and_run raises in
        // this mode, even one of type "file.missing".
        if (on_failure == Read_failure::raise_unless_missing && is_missing_errno(error))
            return false;
        throw Exception(read_open_error_type(error), &file_name, "%s failed: %s (%d), actual filename '%s'",
                        action_name, strerror(error), error, real_name);
    }
    // From here on file owns the descriptor; an exception of another type than Exception passes
    // the handler below and is cleaned up by the destructor.
    Locked_file file(descriptor);
    try {
        lock_and_run(file, file_name, real_name, action, context, as_text);
    } catch (const Exception&) {
        // Exceptions of the action arrive here as well, so under give_false a failed lock, owner
        // check or read all end as plain false.
        file.release();
        if (on_failure == Read_failure::give_false)
            return false;
        throw;
    }
    file.release();
    return true;
}

// The part of a file a read asks for, and where its data goes.
struct Read_request {
    // Used only together with a positive count, and must then have room for count bytes; no
    // terminating NUL is added to it.
    char* buffer;  // the caller's, or null
    off_t offset;
    off_t count;   // 0: up to the end
    // Set by read_part to the place where the bytes really are: a new allocation or the caller's
    // buffer.
    char* data;
    size_t length;
};

// Allocates instead of returning a literal, since the outcome hands out a writable char pointer.
char* empty_text() {
    char* text = safe_malloc_text(1);
    text[0] = 0;
    return text;
}

// The bytes to read: count (or all of the file when 0), but never more than
// the file holds from the offset on.
size_t bytes_to_read(off_t file_size, off_t offset, off_t count) {
    // In a file of 100 bytes, offset 90 with count 20 gives 10, offset 40 with count 0 gives 60,
    // and an offset of 100 or more gives 0.
    off_t available = file_size > offset ? file_size - offset : 0;
    off_t wanted = count ? count : file_size;
    return static_cast<size_t>(wanted < available ? wanted : available);
}

// The read action of zv_read_file: size bytes from the offset, read until
// all are there or the file ends.
void read_part(const struct stat& info, int descriptor, const String& file_name, const char*, bool, void* context) {
    Read_request& request = *static_cast<Read_request*>(context);
    size_t size = bytes_to_read(info.st_size, request.offset, request.count);
    // With nothing to read, data points at a new empty text even when the caller gave a buffer.
    if (!size) {
        request.data = empty_text();
        request.length = 0;
        return;
    }
    // A freshly opened descriptor already stands at 0, so only a nonzero offset needs the seek.
    if (request.offset && lseek(descriptor, request.offset, SEEK_SET) < 0) {
        int error = errno;
        throw Exception("file.read", nullptr, "read failed: %s (%d)", strerror(error), error);
    }
    // The caller's buffer is taken only when count is positive, because count is then the bound on
    // what is written to it. Otherwise a new one is made with one byte more for the NUL.
    bool own_buffer = !request.buffer || request.count <= 0;
    char* data = own_buffer ? safe_malloc_text(size + 1) : request.buffer;
    size_t length = 0;
    while (length < size) {
        // A single read may return fewer bytes than asked for, so each call continues where the
        // last one stopped.
        ssize_t result = read(descriptor, data + length, size - length);
        // A signal that arrives before any data is no failure; the same read is made again.
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0)
            throw Exception("file.read", &file_name,
                            "read failed: actually read %u bytes count not in [0..%u] valid range",
                            static_cast<unsigned>(result), static_cast<unsigned>(size));
        // The file ended before the size the stat record gave; the shorter length is reported and
        // is not an error.
        if (result == 0)
            break;
        length += static_cast<size_t>(result);
    }
    if (own_buffer)
        data[length] = 0;
    request.data = data;
    request.length = length;
}

bool has_utf8_byte_order_mark(const char* data, size_t length) {
    // The length test comes first, so that memcmp does not read past shorter data.
    return length >= 3 && memcmp(data, "\xEF\xBB\xBF", 3) == 0;
}

// The charset the "charset" option names, or the one given when there is no
// such option.
Charset* charset_option(const Charset_context& charsets, const File_options* options, Charset* otherwise) {
    if (!options)
        return otherwise;
    Value* value = options->get(String::Chars("charset", 0));
    if (!value)
        return otherwise;
    const String& name = value->string_or_throw();
    // Upper-casing before the lookup lets "utf-8" and "UTF-8" name the same charset.
    const String& upper = name.change_case(*charsets.source, String::CHANGE_CASE_UPPER);
    return &Charset_registry::get(upper.chars());
}

// Text mode on what was read: byte-order mark, charset, transcoding, line
// breaks.
void make_text(const Charset_context& charsets, const File_options* options, bool transcode,
               File_read_outcome& outcome) {
    Charset* file_charset = nullptr;
    // The mark is skipped by moving the pointer, so data no longer points at the start of its
    // allocation. Bytes EF BB BF 68 69 become a text of length 2, taken as UTF-8.
    if (has_utf8_byte_order_mark(outcome.data, outcome.length)) {
        outcome.data += 3;
        outcome.length -= 3;
        file_charset = &Charset_registry::utf8();
    }
    // A "charset" option wins over the charset the mark implies, though the mark is cut off in
    // either case. With neither, the charset stays null and the bytes are not transcoded.
    file_charset = charset_option(charsets, options, file_charset);
    if (transcode && file_charset && outcome.length) {
        Text_buffer text = Charset::transcode(outcome.data, outcome.length, *file_charset, *charsets.source);
        // The result is the data itself or a new buffer of the charsets:
        // writable either way.
        outcome.data = const_cast<char*>(text.text);
        outcome.length = text.length;
    }
    // Reached by an empty file and also by one that held nothing but the mark.
    if (!outcome.length) {
        outcome.data = empty_text();
        return;
    }
    // Done last, on the text after any transcoding; the length goes by pointer so that it can be
    // adjusted.
    fix_line_breaks(outcome.data, &outcome.length);
}

void check_options(const File_options* options) {
    // An unknown key shows as a difference in counts: "charset" plus one unknown key gives 1 known
    // against 2 present.
    if (options && count_file_options(*options) != options->count())
        throw Exception("zorvel.runtime", nullptr, "called with invalid option");
}

File_read_outcome read_file(const Charset_context& charsets, const String& file_name, bool as_text,
                            const File_options* options, Read_failure on_failure, char* buffer, off_t offset,
                            off_t count, bool transcode) {
    // These argument checks come before the file is touched and raise whatever on_failure says,
    // even under give_false.
    check_options(options);
    if (offset < 0 || count < 0)
        throw Exception("zorvel.runtime", &file_name, "offset and count must not be negative");
    // The request lives on this stack frame, which is enough because read_locked runs the action
    // before it returns.
    Read_request request{buffer, offset, count, nullptr, 0};
    File_read_outcome outcome{false, nullptr, 0, nullptr};
    // On false the outcome goes back with success false and null data, so callers must look at
    // success first.
    if (!read_locked(file_name, "read", read_part, &request, as_text, on_failure))
        return outcome;
    outcome.success = true;
    outcome.data = request.data;
    outcome.length = request.length;
    if (as_text)
        make_text(charsets, options, transcode, outcome);
    return outcome;
}

// A bool can choose only two of the three modes; raise_unless_missing is asked for directly by
// zv_read_text_file_if_present.
Read_failure failure_mode(bool fail) { return fail ? Read_failure::raise : Read_failure::give_false; }

bool is_http_name(const String& file_name) {
    // Shorter names cannot hold the seven-character prefix and are turned away before the name is
    // flattened.
    if (file_name.byte_length() < 7)
        return false;
    return strncmp(file_name.flatten(), "http://", 7) == 0;
}

// A script hash holding the options, for the HTTP client.
File_read_outcome load_http_file(Request& request, const String& file_name, bool as_text,
                                 const File_options* options, off_t offset, off_t count, bool transcode) {
    // Refused before any request is made, because a partial load is supported for local files
    // only.
    if (offset || count)
        throw Exception("zorvel.runtime", nullptr,
                        "offset and load options are not supported for HTTP:// file load");
    Http_fetch_result fetched = zv_load_http_file(request, file_name, as_text, options, transcode);
    return File_read_outcome{true, fetched.data, fetched.length, fetched.headers};
}

}  // namespace

bool zv_read_locked(const String& file_name, const char* action_name, File_read_action action, void* context,
                    bool as_text, bool fail) {
    return read_locked(file_name, action_name, action, context, as_text, failure_mode(fail));
}

void zv_check_owner(const String& file_name, const char* real_name, const struct stat& info) {
    uid_t user = geteuid();
    gid_t group = getegid();
    // Either match is enough: with effective user 33 and group 33, a file of user 1000 and group
    // 33 passes. Effective ids are compared, not real ones.
    if (info.st_uid == user || info.st_gid == group)
        return;
    throw Exception("zorvel.runtime", &file_name,
                    "zorvel is in safe mode: reading files of foreign group and user disabled [recompile zorvel "
                    "with --disable-safe-mode configure option], actual filename '%s', fuid(%d)!=euid(%d) or "
                    "fgid(%d)!=egid(%d)",
                    real_name, static_cast<int>(info.st_uid), static_cast<int>(user), static_cast<int>(info.st_gid),
                    static_cast<int>(group));
}

int count_file_options(const File_options& options) {
    static const char* const keys[] = {"limit", "offset", "separator", "encloser", "charset"};
    int count = 0;
    // Counts the known keys that are present; check_options compares the result with the size of
    // the whole hash.
    for (const char* key : keys)
        if (options.get(String::Chars(key, 0)))
            count++;
    return count;
}

File_read_outcome zv_read_file(const Charset_context& charsets, const String& file_name, bool as_text,
                               const File_options* options, bool fail, char* buffer, off_t offset, off_t count,
                               bool transcode) {
    return read_file(charsets, file_name, as_text, options, failure_mode(fail), buffer, offset, count, transcode);
}

File_read_outcome zv_load_file(Request& request, const Charset_context& charsets, const String& file_name,
                               bool as_text, const File_options* options, bool fail, char* buffer, off_t offset,
                               off_t count, bool transcode) {
    // For an HTTP name neither buffer nor fail is passed on; the caller finds the content through
    // the data of the outcome.
    if (is_http_name(file_name))
        return load_http_file(request, file_name, as_text, options, offset, count, transcode);
    return zv_read_file(charsets, file_name, as_text, options, fail, buffer, offset, count, transcode);
}

const char* zv_read_text_file(const Charset_context& charsets, const String& file_name, bool fail,
                              const File_options* options, bool transcode) {
    File_read_outcome outcome = zv_read_file(charsets, file_name, true, options, fail, nullptr, 0, 0, transcode);
    // Null stands for a failed read only; an empty file gives "", because make_text supplies an
    // empty text.
    return outcome.success ? outcome.data : nullptr;
}

const char* zv_load_text_file(Request& request, const Charset_context& charsets, const String& file_name,
                              bool fail, const File_options* options, bool transcode) {
    File_read_outcome outcome =
        zv_load_file(request, charsets, file_name, true, options, fail, nullptr, 0, 0, transcode);
    return outcome.success ? outcome.data : nullptr;
}

const char* zv_read_text_file_if_present(const Charset_context& charsets, const String& file_name,
                                         const File_options* options, bool transcode) {
    // A missing file gives null, while a lock, owner or read failure still raises.
    File_read_outcome outcome = read_file(charsets, file_name, true, options, Read_failure::raise_unless_missing,
                                          nullptr, 0, 0, transcode);
    return outcome.success ? outcome.data : nullptr;
}

// Makes one successful read and may return less than size; 0 means the end of the file. Unlike
// read_part it does not go on to fill the buffer.
size_t safe_read(int descriptor, void* buffer, size_t size) {
    for (;;) {
        ssize_t result = read(descriptor, buffer, size);
        if (result >= 0)
            return static_cast<size_t>(result);
        if (errno == EINTR)
            continue;
        // Kept in a variable because strerror and building the exception could change errno.
        int error = errno;
        throw Exception("file.read", nullptr, "read failed: %s (%d)", strerror(error), error);
    }
}
