// File access: every file the interpreter reads or writes for a script goes
// through these functions. A file name is a String; before any system call
// the whole name is escaped in the file-spec language and flattened into the
// real file name (file_spec_name), which is what messages report, while the
// String itself is the source of every exception. Reading happens under a
// shared lock and only for files of the effective user or group (the owner
// check); writing happens under an exclusive lock and creates missing parent
// directories; deleting and moving remove parent directories left empty.
// Text files are read in text mode: a UTF-8 byte-order mark is dropped, the
// text is transcoded into the request's source charset and line breaks
// become LF. Every operation opens, locks, acts, unlocks and closes within
// the call, on every path.
//
// Buffers handed back are pointer-free collected memory.
#ifndef ZORVEL_CORE_FILE_ACCESS_H
#define ZORVEL_CORE_FILE_ACCESS_H

#include <cstddef>
#include <cstdint>
#include <ctime>

#include <sys/stat.h>
#include <sys/types.h>

class Charset;
class Charset_context;
class Request;
class String;
class VHash;
class Value;
template <typename V> class LinkedHash;

// The options hash of a read: a script hash of values (HashStringValue).
typedef LinkedHash<Value*> File_options;

// What a read gives. data is NUL-terminated in text mode (and after every
// read into a buffer of the reader's own); headers are the response headers
// of an HTTP load, null for files. A failed read (fail clear) has success
// false, no data and length 0.
struct File_read_outcome {
    bool success;
    char* data;
    size_t length;
    VHash* headers;
};

// The action a locked read runs on the open file: its stat record, the
// descriptor, the file name as given, the real file name, the text-mode flag
// and the action's own context. It may raise.
typedef void (*File_read_action)(const struct stat& info, int descriptor, const String& file_name,
                                 const char* real_name, bool as_text, void* context);

// The action a locked write runs on the open file. It may raise.
typedef void (*File_write_action)(int descriptor, void* context);

// Reading.

// Opens the real file name read-only, takes a shared lock (waiting), stats
// the file, runs the owner check and the action, then unlocks and closes.
// action_name names the operation in the open failure's message ("%s failed:
// %s (%d), actual filename '%s'"; "file.missing" for ENOENT, ENODEV and
// ENOTDIR, "file.access" for EACCES, untyped otherwise). The lock failure is
// "file.lock", the stat failure "file.missing". With fail set every failure
// raises; with fail clear every failure, the action's exceptions included,
// gives false. True after the action ran.
bool zv_read_locked(const String& file_name, const char* action_name, File_read_action action, void* context,
                    bool as_text, bool fail);

// Raises "zorvel.runtime" (the safe-mode message) when the file's owner is
// not the effective user and its group is not the effective group.
void zv_check_owner(const String& file_name, const char* real_name, const struct stat& info);

// How many of the keys "limit", "offset", "separator", "encloser" and
// "charset" are present in options with a value.
int count_file_options(const File_options& options);

// Reads count bytes (0: up to the end) from offset. The read allocates for
// what the file can give from the offset (never for count alone) and reads
// until that much is read or the file ends. A negative offset or count is
// refused ("zorvel.runtime", "offset and count must not be negative"). An
// options hash may only hold the five keys of count_file_options ("called
// with invalid option" otherwise); of them only "charset" is used here, and
// only in text mode, where it names the file's charset. In text mode a
// leading UTF-8 byte-order mark is dropped (the file is then UTF-8 unless
// "charset" says otherwise), the text is transcoded from the file's charset
// into charsets.source when transcode is set and a charset is known, and CR
// LF and lone CR become LF.
//
// buffer, when not null and count is above 0, receives the data: it must
// hold count bytes, count + 1 in text mode (the NUL); the outcome's data
// may still point elsewhere after text-mode conversions. With fail clear
// every failure gives an outcome with success false.
File_read_outcome zv_read_file(const Charset_context& charsets, const String& file_name, bool as_text,
                               const File_options* options, bool fail, char* buffer = nullptr, off_t offset = 0,
                               off_t count = 0, bool transcode = true);

// zv_read_file, except that a name whose text starts with "http://" is
// fetched with the HTTP client (zv_load_http_file), which gets request, the
// name, the text-mode flag, the options and the transcode flag; such a name
// with an offset or a count other than 0 is refused first with
// "offset and load options are not supported for HTTP:// file load".
// charsets are the request's charsets.
File_read_outcome zv_load_file(Request& request, const Charset_context& charsets, const String& file_name,
                               bool as_text, const File_options* options, bool fail, char* buffer = nullptr,
                               off_t offset = 0, off_t count = 0, bool transcode = true);

// The whole file in text mode; null when the read did not succeed (fail
// clear).
const char* zv_read_text_file(const Charset_context& charsets, const String& file_name, bool fail,
                              const File_options* options = nullptr, bool transcode = true);
// The same through zv_load_file.
const char* zv_load_text_file(Request& request, const Charset_context& charsets, const String& file_name,
                              bool fail, const File_options* options = nullptr, bool transcode = true);

// For a file that may be absent but must be readable when it is there (the
// default configuration script): the whole file in text mode, null when the
// open found no such file ("file.missing"); every other failure raises (the
// owner check, the lock, permissions, reading).
const char* zv_read_text_file_if_present(const Charset_context& charsets, const String& file_name,
                                         const File_options* options = nullptr, bool transcode = true);

// The CRC-32 of the whole file (action "crc32"); raises on every failure.
// An empty file gives 0.
uint32_t zv_crc32(const String& file_name);

// The base64 encoding of the file as it was when it was opened, at most the
// size stat gave (action "zv_base64_encode"); raises on every failure. An
// empty file gives null.
char* zv_base64_encode(const String& file_name);

// One read of at most size bytes: the count read, 0 at the end of the file.
// Raises "file.read" "read failed: %s (%d)" on failure; a read cut short by a
// signal is repeated.
size_t safe_read(int descriptor, void* buffer, size_t size);

// Writing.

// Makes the missing parent directories when the real file name is not
// writable, opens it for reading and writing (creating it with mode 0664,
// appending when asked, never truncating), takes the exclusive lock
// (waiting, or one attempt), drops execute bits, runs the action, and unless
// appending cuts the file at the offset the action left; unlocks and closes
// on every path, cutting also when the action raises. An open failure
// always raises ("file.access" for EACCES, untyped otherwise); a lock
// failure raises "file.lock" when fail_on_lock is set, else gives false.
bool zv_write_locked(const String& file_name, const char* action_name, File_write_action action, void* context,
                     bool append, bool wait_for_lock, bool fail_on_lock);

// Writes length bytes of data as the file's whole content (or after it when
// appending), waiting for the lock and raising on every failure. In text
// mode with a charset the data is first transcoded from charsets.source into
// it. Every byte is written or "file.access" "write failed: %s (%d)" raises.
void zv_write_file(const Charset_context& charsets, const String& file_name, const char* data, size_t length,
                   bool as_text, bool append = false, const Charset* charset = nullptr);

// mkdir (mode 0775) of every part of the real file name that ends before a
// "/" after its first character; errors, existing directories included, are
// ignored.
void zv_make_parent_dirs(const String& file_name);

// Deleting and moving.

// Unlinks the file and removes the parent directories that became empty.
// With fail set a failure raises "unlink failed: %s (%d), actual filename
// '%s'" ("file.access" for EACCES, "file.missing" for ENOENT, untyped
// otherwise); with fail clear it gives false.
bool zv_delete_file(const String& file_name, bool fail);

// Makes the target's parent directories, renames, then removes the source's
// parent directories that became empty. A failure always raises "rename
// failed: %s (%d), actual filename '%s' to '%s'", typed as for delete, with
// from as source.
void zv_move_file(const String& from, const String& to);

// Removes the directory holding the file, then its parent, and so on upward
// while rmdir succeeds; never a remaining path shorter than 2 characters.
void zv_remove_empty_parents(const String& file_name);

// Tests on paths: all on the real file name, none raises (a name the file
// layer refuses is not found).

// stat of a real file name, copying the record out when info is not null.
bool zv_stat(const char* real_name, struct stat* info = nullptr);
// stat succeeds, whatever the type or rights.
bool zv_path_exists(const String& file_name);
// Readable (access R_OK), stat succeeds and not a directory.
bool zv_file_readable(const String& file_name);
// Readable, stat succeeds and a directory; trailing slashes and backslashes
// are ignored (a name of separators only is not found).
bool zv_dir_exists(const String& file_name);
// access X_OK succeeds.
bool zv_file_executable(const String& file_name);
// directory + "/" + name (the "/" as-is, both parts keeping their languages)
// when that is a readable file, else null.
const String* zv_file_in_dir(const String& directory, const String& name);

// stat of the real file name into the out parameters (times in seconds since
// the epoch). A failure raises "file.missing" "getting file size failed: %s
// (%d), real filename '%s'" with fail set, else gives false.
bool zv_stat_file(const String& file_name, off_t& size, time_t& access_time, time_t& modification_time,
                  time_t& change_time, bool fail);

#endif
