// Operations on paths rather than contents: making parent directories,
// deleting and moving files with the removal of directories they leave
// empty, and the tests on paths (exists, readable, directory, executable,
// stat), which never raise.
#include "core/file_access.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "core/exception.h"
#include "core/file_spec.h"
#include "core/memory.h"
#include "core/string.h"

namespace {

// Sorts the errno of a failed unlink or rename into an exception type; other errors get a null
// type and are told apart only by the message.
const char* delete_or_move_error_type(int error) {
    if (error == EACCES)
        return "file.access";
    if (error == ENOENT)
        return "file.missing";
    return nullptr;
}

// The real file name, or null when the file layer refuses the name.
const char* real_name_or_null(const String& file_name) {
    // Turning the exception into null lets the path tests answer false for a refused name instead
    // of raising.
    try {
        return file_spec_name(file_name);
    } catch (const Exception&) {
        return nullptr;
    }
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

// The length of path[0, length) without the separators at its end.
size_t without_trailing_separators(const char* path, size_t length) {
    // "a/b//" with length 5 gives 3; a text of separators alone gives 0.
    while (length && is_separator(path[length - 1]))
        length--;
    return length;
}

// The length of the directory part of path[0, length): the last component
// and the separators before it cut off; 0 when there is no separator.
size_t parent_length(const char* path, size_t length) {
    // For "/a/b/" the length goes from 5 to 4 ("/a/b"), back over the "b" to 3, and then to 2
    // ("/a").
    length = without_trailing_separators(path, length);
    while (length && !is_separator(path[length - 1]))
        length--;
    return without_trailing_separators(path, length);
}

bool stat_is_directory(const char* real_name, bool want_directory) {
    struct stat info;
    // The access test comes first, so a path that cannot be read gives false whichever kind is
    // wanted.
    if (access(real_name, R_OK) != 0 || !zv_stat(real_name, &info))
        return false;
    return ((info.st_mode & S_IFDIR) != 0) == want_directory;
}

}  // namespace

void zv_make_parent_dirs(const String& file_name) {
    const char* real_name = real_name_or_null(file_name);
    if (!real_name)
        return;
    size_t length = strlen(real_name);
    // A private copy, because the loop below overwrites its slashes for a moment.
    char* prefix = safe_strdup(real_name, length);
    // Starting at 1 keeps a leading slash from being cut to an empty path. "/a/b/c.txt" makes "/a"
    // and then "/a/b"; the last component has no slash after it and is not made.
    for (size_t i = 1; i < length; i++) {
        if (prefix[i] != '/')
            continue;
        prefix[i] = 0;
        // The result is ignored, since directories that are already there fail with EEXIST; a
        // directory that is still lacking makes the caller's own open or rename fail.
        mkdir(prefix, 0775);
        prefix[i] = '/';
    }
}

bool zv_delete_file(const String& file_name, bool fail) {
    const char* real_name;
    // The name is resolved here rather than through real_name_or_null, so that with fail set the
    // original exception reaches the caller.
    try {
        real_name = file_spec_name(file_name);
    } catch (const Exception&) {
        if (!fail)
            return false;
        throw;
    }
    if (unlink(real_name) != 0) {
        // Saved at once, before a later call can change errno.
        int error = errno;
        if (!fail)
            return false;
        throw Exception(delete_or_move_error_type(error), &file_name, "unlink failed: %s (%d), actual filename '%s'",
                        strerror(error), error, real_name);
    }
    zv_remove_empty_parents(file_name);
    return true;
}

void zv_move_file(const String& from, const String& to) {
    // Both names are resolved before anything on disk changes, so a refused target name leaves no
    // new directories behind.
    const char* from_name = file_spec_name(from);
    const char* to_name = file_spec_name(to);
    zv_make_parent_dirs(to);
    // An existing file at the target is replaced by rename.
    if (rename(from_name, to_name) != 0) {
        int error = errno;
        throw Exception(delete_or_move_error_type(error), &from,
                        "rename failed: %s (%d), actual filename '%s' to '%s'", strerror(error), error, from_name,
                        to_name);
    }
    zv_remove_empty_parents(from);
}

void zv_remove_empty_parents(const String& file_name) {
    const char* real_name = real_name_or_null(file_name);
    if (!real_name)
        return;
    size_t length = strlen(real_name);
    char* path = safe_strdup(real_name, length);
    // rmdir refuses a directory that still holds something, which ends the climb at the first one
    // in use. After "/a/b/f" is gone, "/a/b" is tried and then "/a".
    for (;;) {
        length = parent_length(path, length);
        // Length 0 means no directory part is left; a single character, such as ".", is not tried
        // either.
        if (length < 2)
            return;
        path[length] = 0;
        if (rmdir(path) != 0)
            return;
    }
}

bool zv_stat(const char* real_name, struct stat* info) {
    struct stat record;
    // stat fills a local record, so info is left unchanged on failure, and it may be null when
    // only existence matters.
    if (stat(real_name, &record) != 0)
        return false;
    if (info)
        *info = record;
    return true;
}

bool zv_path_exists(const String& file_name) {
    const char* real_name = real_name_or_null(file_name);
    return real_name && zv_stat(real_name);
}

bool zv_file_readable(const String& file_name) {
    const char* real_name = real_name_or_null(file_name);
    return real_name && stat_is_directory(real_name, false);
}

bool zv_dir_exists(const String& file_name) {
    const char* real_name = real_name_or_null(file_name);
    if (!real_name)
        return false;
    // "dir/" and "dir" get the same answer. The shortened name needs a copy of its own, because
    // real_name has no NUL at that point.
    size_t length = without_trailing_separators(real_name, strlen(real_name));
    if (!length)
        return false;
    return stat_is_directory(safe_strdup(real_name, length), true);
}

bool zv_file_executable(const String& file_name) {
    const char* real_name = real_name_or_null(file_name);
    return real_name && access(real_name, X_OK) == 0;
}

const String* zv_file_in_dir(const String& directory, const String& name) {
    String* path = new String();
    directory.append_into(*path, keep_appended);
    path->append_cstr("/", L_AS_IS);
    name.append_into(*path, keep_appended);
    // The joined path is returned only when it names something readable that is not a directory; a
    // name refused by the file layer also gives null.
    return zv_file_readable(*path) ? path : nullptr;
}

bool zv_stat_file(const String& file_name, off_t& size, time_t& access_time, time_t& modification_time,
                  time_t& change_time, bool fail) {
    // With fail set, a refused name raises straight from file_spec_name; otherwise it becomes null
    // and then false. The four outputs are written only on success.
    const char* real_name = fail ? file_spec_name(file_name) : real_name_or_null(file_name);
    if (!real_name)
        return false;
    struct stat info;
    if (!zv_stat(real_name, &info)) {
        int error = errno;
        if (!fail)
            return false;
        throw Exception("file.missing", &file_name, "getting file size failed: %s (%d), real filename '%s'",
                        strerror(error), error, real_name);
    }
    size = info.st_size;
    access_time = info.st_atime;
    modification_time = info.st_mtime;
    change_time = info.st_ctime;
    return true;
}
