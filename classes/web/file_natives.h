// The natives of the file class, each in the file of its concern, and the
// parameter conventions they share: the mode, file names and their disk
// paths, option hashes, the value a dynamic call works on, and the fields a
// disk file's times give.
#ifndef ZORVEL_CLASSES_WEB_FILE_NATIVES_H
#define ZORVEL_CLASSES_WEB_FILE_NATIVES_H

#include <ctime>

#include "core/value.h"

class Call_params;
class Charset;
class Request;
class String;
class VFile;

// Contents: file_contents.cpp.
void file_create(Request& request, Call_params& params);
void file_save(Request& request, Call_params& params);
void file_load(Request& request, Call_params& params);
void file_stat(Request& request, Call_params& params);

// Disk operations: file_disk.cpp.
void file_delete(Request& request, Call_params& params);
void file_move(Request& request, Call_params& params);
void file_copy(Request& request, Call_params& params);
void file_lock(Request& request, Call_params& params);
void file_list(Request& request, Call_params& params);
void file_find(Request& request, Call_params& params);

// Names as text: file_names.cpp.
void file_dirname(Request& request, Call_params& params);
void file_basename(Request& request, Call_params& params);
void file_justname(Request& request, Call_params& params);
void file_justext(Request& request, Call_params& params);
void file_fullpath(Request& request, Call_params& params);

// Encodings and digests: file_codec.cpp.
void file_base64(Request& request, Call_params& params);
void file_crc32(Request& request, Call_params& params);
void file_md5(Request& request, Call_params& params);

// SQL: file_sql.cpp.
void file_sql_string(Request& request, Call_params& params);
void file_sql(Request& request, Call_params& params);

// Shared conventions: file_class.cpp.

// The mode parameter at index: true for "text", false for "binary"; code
// raises "mode must not be code", another text "is invalid mode, must be
// either 'text' or 'binary'".
bool file_mode_param(Call_params& params, int index);
// The text of a file name parameter that must not be code (message names
// the parameter in the error).
const String& file_name_param(Call_params& params, int index, const char* message);
// The disk path of a script-level file name. A name whose "://" is tainted
// raises "file.access": outside input never names a URL.
const String& file_disk_path(Request& request, const String& name);
// The name escaped in the file-spec language, as flat text.
const char* file_spec_text(const String& name);
// The file value of a dynamic call, null when self is the class.
VFile* self_file(Request& request);
// The file value of a dynamic call that needs its bytes: raises "getting
// value of stat-ed file" without data.
VFile& self_file_with_data(Request& request);
// Option hashes are read with the helpers of classes/data/method_options.h
// (options_hash_param, take_option, check_options_count): create and the
// named base64 read theirs exactly as the sql methods do.
// The charset a "charset" option names (upper-cased in the source
// charset); "unknown charset" when none is registered under it.
const Charset& file_charset_option(Request& request, Value& name);
// The content type of a content-type option's value, else the type of the
// name's extension.
Value& file_content_type(Request& request, Value* option, const String& name);
// Stores "adate", "mdate" and "cdate"; a time before the epoch gives the
// epoch.
void put_file_dates(VFile& file, time_t access_time, time_t modification_time, time_t change_time);
// Writes a string result in the caller's language.
void write_file_string(Request& request, const String& result);

#endif
