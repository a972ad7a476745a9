// The file class's disk operations: delete, move, copy, lock, list (a walk
// over one directory with an optional pattern) and find (a file searched in
// the directories of the request's path, upward).
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <unistd.h>

#include "classes/data/vregex.h"
#include "classes/data/vtable.h"
#include "classes/web/file_natives.h"
#include "core/charset.h"
#include "core/exception.h"
#include "core/file_access.h"
#include "core/file_spec.h"
#include "core/hex_digit.h"
#include "core/memory.h"
#include "core/table.h"
#include "engine/call_params.h"
#include "engine/request.h"

namespace {

const size_t copy_block_size = 4096;
// The longest directory path list opens, and the longest entry name.
const size_t dir_path_limit = 999;
const size_t dir_entry_limit = 998;

struct Copy_job {
    const String* target;
    int source;
};

void write_all(int descriptor, const char* bytes, size_t length) {
    while (length) {
        ssize_t written = write(descriptor, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw Exception("file.access", nullptr, "write failed: %s (%d)", strerror(errno), errno);
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

void copy_blocks(int target, void* context) {
    int source = static_cast<Copy_job*>(context)->source;
    char block[copy_block_size];
    while (size_t length = safe_read(source, block, copy_block_size))
        write_all(target, block, length);
}

// Runs with the source open and locked, so that a missing or unreadable
// source never touches the target. A target that is the source itself
// (same device and inode, a hard link included) would be cut before it is
// read, so it is refused.
void copy_from_source(const struct stat& info, int descriptor, const String&, const char*, bool, void* context) {
    Copy_job& job = *static_cast<Copy_job*>(context);
    const char* target_name = file_spec_name(*job.target);
    struct stat target_info;
    if (zv_stat(target_name, &target_info) && target_info.st_dev == info.st_dev && target_info.st_ino == info.st_ino)
        throw Exception("file.access", job.target, "copy failed: source and target are the same file, actual filename '%s'",
                        target_name);
    job.source = descriptor;
    zv_write_locked(*job.target, "copy", copy_blocks, &job, false, true, true);
}

struct Lock_job {
    Request* request;
    Value* body;
};

void run_locked_body(int, void* context) {
    Lock_job& job = *static_cast<Lock_job*>(context);
    job.request->evaluate_into_context(*job.body);
}

// One open directory; always closed by its destructor.
class Dir_walk {
public:
    explicit Dir_walk(const char* path) : handle_(opendir(path)) {}
    ~Dir_walk() {
        if (handle_)
            closedir(handle_);
    }
    Dir_walk(const Dir_walk&) = delete;
    Dir_walk& operator=(const Dir_walk&) = delete;

    bool is_open() const { return handle_ != nullptr; }
    // The next entry's name, null at the end.
    const char* next() {
        struct dirent* entry = readdir(handle_);
        return entry ? entry->d_name : nullptr;
    }

private:
    DIR* handle_;
};

bool is_listed(const char* name) {
    return name[0] && strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

// The filter of list's second parameter: a regex value as it is, other text
// compiled into temporary, null for none (absent, empty or void).
VRegex* list_filter(Request& request, Call_params& params, Temp_regex& temporary) {
    if (params.count() < 2)
        return nullptr;
    Value& filter = params.check_junction(1, false, "regexp must not be code");
    if (!filter.defined())
        return nullptr;
    if (VRegex::is(filter))
        return static_cast<VRegex*>(&filter);
    temporary.reset(new VRegex());
    VRegex* regex = temporary.get();
    regex->set(*request.charsets().source, filter.string_or_throw(), nullptr);
    regex->compile();
    regex->study();
    return regex;
}

// The request's path as find starts from: the query string dropped and
// percent escapes decoded, the result counting as outside input.
const String* request_path(Request& request) {
    const String* uri = request.uri();
    if (!uri)
        return nullptr;
    const char* text = uri->flatten();
    size_t length = strcspn(text, "?");
    char* decoded = safe_malloc_text(length + 1);
    size_t out = 0;
    for (size_t i = 0; i < length; i++) {
        int high, low;
        if (text[i] == '%' && i + 2 < length + 1 && (high = hex_digit_value(text[i + 1])) >= 0 &&
            (low = hex_digit_value(text[i + 2])) >= 0) {
            decoded[out++] = static_cast<char>(high * 16 + low);
            i += 2;
            continue;
        }
        decoded[out++] = text[i];
    }
    decoded[out] = 0;
    return new String(decoded, strnlen(decoded, out), L_TAINTED);
}

bool is_readable_file(Request& request, const String& name) {
    return zv_file_readable(file_disk_path(request, name));
}

// The last '/' of text before its final character, -1 for none.
ptrdiff_t last_inner_slash(const char* text, size_t length) {
    for (size_t i = length - 1; i-- > 0;)
        if (text[i] == '/')
            return static_cast<ptrdiff_t>(i);
    return -1;
}

const String* find_upward(Request& request, const String& name) {
    if (is_readable_file(request, name))
        return &name;
    const char* text = name.flatten();
    const char* slash = strrchr(text, '/');
    if (!slash)
        return nullptr;
    size_t split = static_cast<size_t>(slash - text) + 1;
    const String& base = name.mid(split, name.byte_length());
    for (size_t directory = split; directory > 1;) {
        ptrdiff_t cut = last_inner_slash(text, directory);
        if (cut < 0)
            return nullptr;
        directory = static_cast<size_t>(cut) + 1;
        String& candidate = *new String(name.mid(0, directory));
        base.append_into(candidate, keep_appended);
        if (is_readable_file(request, candidate))
            return &candidate;
    }
    return nullptr;
}

}  // namespace

void file_delete(Request& request, Call_params& params) {
    const String& name = file_name_param(params, 0, "file name must not be code");
    zv_delete_file(file_disk_path(request, name), true);
}

void file_move(Request& request, Call_params& params) {
    const String& from = file_name_param(params, 0, "from file name must not be code");
    const String& to = file_name_param(params, 1, "to file name must not be code");
    zv_move_file(file_disk_path(request, from), file_disk_path(request, to));
}

void file_copy(Request& request, Call_params& params) {
    const String& from = file_name_param(params, 0, "from file name must not be code");
    const String& to = file_name_param(params, 1, "to file name must not be code");
    Copy_job job{&file_disk_path(request, to), -1};
    zv_read_locked(file_disk_path(request, from), "copy", copy_from_source, &job, false, true);
}

// The body runs while the file is held under an exclusive lock; the file is
// left empty on every path, the body's exception included.
void file_lock(Request& request, Call_params& params) {
    const String& name = params.as_string(0, "file name must be string");
    Value& body = params.check_junction(1, true, "body must be code");
    Lock_job job{&request, &body};
    zv_write_locked(file_disk_path(request, name), "lock", run_locked_body, &job, false, true, true);
}

// The entries of one directory, without "", "." and "..", in the system's
// order; a directory that cannot be opened gives an empty table.
void file_list(Request& request, Call_params& params) {
    const String& path = file_name_param(params, 0, "path must not be code");
    Temp_regex temporary;
    VRegex* filter = list_filter(request, params, temporary);
    Table_columns& columns = *new Table_columns(1);
    columns.push(new String("name", L_CLEAN));
    Table& table = *new Table(&columns, 5);
    const char* directory = file_spec_name(file_disk_path(request, path));
    if (strlen(directory) > dir_path_limit)
        throw Exception("file.access", &path, "list failed: path is longer than %u bytes, actual filename '%s'",
                        static_cast<unsigned>(dir_path_limit), directory);
    Dir_walk walk(directory);
    if (walk.is_open()) {
        while (const char* entry = walk.next()) {
            if (!is_listed(entry))
                continue;
            size_t length = strnlen(entry, dir_entry_limit);
            int match[3];
            if (filter && filter->exec(entry, length, match, 3, 0) < 0)
                continue;
            Table_row& row = *new Table_row(1);
            // readdir reuses its buffer, so the name is copied.
            row.push(&(new String())->append_cstr_copy(entry, length, L_TAINTED));
            table.push(&row);
        }
    }
    request.write_result(*new VTable(table));
}

void file_find(Request& request, Call_params& params) {
    const String& name = file_name_param(params, 0, "file name must not be code");
    Value* not_found = params.count() > 1 ? &params.check_junction(1, true, "not-found param must be code") : nullptr;
    const String* start = &name;
    if (name.flatten()[0] != '/') {
        const String* path = request_path(request);
        const char* text = path ? path->flatten() : "";
        if (const char* slash = strrchr(text, '/')) {
            String& relative = *new String(path->mid(0, static_cast<size_t>(slash - text) + 1));
            name.append_into(relative, keep_appended);
            start = &relative;
        }
    }
    if (const String* found = find_upward(request, *start)) {
        write_file_string(request, *found);
        return;
    }
    if (not_found)
        request.evaluate_into_context(*not_found);
}
