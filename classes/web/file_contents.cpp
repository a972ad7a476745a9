// The file class's methods on contents: create (a file value from text),
// load (a disk file or an "http://" page), save and stat.
#include <cstring>

#include "classes/data/method_options.h"
#include "classes/web/file_natives.h"
#include "classes/web/vfile.h"
#include "core/charset.h"
#include "core/exception.h"
#include "core/file_access.h"
#include "core/memory.h"
#include "core/vhash.h"
#include "core/vstring.h"
#include "engine/call_params.h"
#include "engine/request.h"

namespace {

// The self of a constructor call: always the fresh value new_instance made.
VFile& constructed_file(Request& request) { return *self_file(request); }

// An option's number, its code evaluated first; 0 when absent.
off_t file_option_number(Request& request, HashStringValue* options, const char* key) {
    if (!options)
        return 0;
    // The option is read but not taken out, so file_load still hands the whole hash to
    // zv_load_file.
    Value* value = options->get(String::Chars(key, 0));
    if (!value)
        return 0;
    return request.evaluate_to_value(*value).to_int();
}

// The stat of a disk file as the value's dates.
void put_stat_dates(VFile& file, const String& path) {
    off_t size;
    time_t access_time, modification_time, change_time;
    // The size is required by the call but dropped here: file_load has already set the length from
    // the bytes it read.
    zv_stat_file(path, size, access_time, modification_time, change_time, true);
    put_file_dates(file, access_time, modification_time, change_time);
}

}  // namespace

// The content, untainted as-is, optionally transcoded into the "charset"
// option; nothing is written to disk.
void file_create(Request& request, Call_params& params) {
    // "binary" is a valid mode word and gets this error; an unknown word has already raised the
    // one in file_mode_param.
    if (!file_mode_param(params, 0))
        throw Exception("zorvel.runtime", nullptr, "only text mode is currently supported");
    const String& name = file_name_param(params, 1, "file name must not be code");
    const String& content = params.as_string(2, "content must be string");
    const Charset* charset = nullptr;
    Value* content_type = nullptr;
    if (HashStringValue* options = options_hash_param(params, 3)) {
        int recognised = 0;
        if (Value* charset_name = take_option(*options, "charset", recognised))
            charset = &file_charset_option(request, *charset_name);
        content_type = take_option(*options, "content-type", recognised);
        // Each option found is counted in recognised, and the count is compared with the hash
        // here, so a new option must be taken before this line.
        check_options_count(*options, recognised);
    }
    String::Chars text = String::untaint(content, L_AS_IS, request.sql_link(), nullptr);
    size_t length = text.length();
    // The extra byte holds the closing zero: "abc" takes 4 bytes with data[3] = 0. Empty content
    // still gets a one-byte buffer, so without a transcoding its data is not null, unlike that of
    // a stat-ed file.
    char* data = safe_malloc_text(length + 1);
    if (length)
        memcpy(data, text.flatten(), length);
    data[length] = 0;
    const char* bytes = data;
    if (charset) {
        Text_buffer converted = Charset::transcode(data, length, *request.charsets().source, *charset);
        bytes = converted.text;
        // The length must follow the conversion, since the byte count can change: a Cyrillic
        // letter takes two bytes in UTF-8 and one in windows-1251.
        length = converted.length;
    }
    const char* real_name = file_spec_text(file_disk_path(request, name));
    // A content type without text raises here, before set, so the value is not left half filled.
    if (content_type)
        content_type = new VString(content_type->string_or_throw());
    VFile& file = constructed_file(request);
    file.set(true, bytes, length, real_name,
             &file_content_type(request, content_type, *new String(real_name, L_FILE_SPEC)));
    file.set_mode(true);
}

void file_save(Request& request, Call_params& params) {
    bool as_text = file_mode_param(params, 0);
    const String& name = file_name_param(params, 1, "file name must not be code");
    const Charset* charset = nullptr;
    if (params.count() > 2) {
        // A third parameter that is not code but gives no hash is passed over, and charset stays
        // null as if no options were given.
        if (HashStringValue* options = params.check_junction(2, false, "options must not be code").to_hash()) {
            int recognised = 0;
            if (Value* charset_name = take_option(*options, "charset", recognised))
                charset = &file_charset_option(request, *charset_name);
            check_options_count(*options, recognised);
        }
    }
    VFile* file = self_file(request);
    const String& path = file_disk_path(request, name);
    file->save(request.charsets(), path, as_text, charset);
}

// The last parameter of three or four is looked at first: a hash is the
// options, anything else (with three) the user's name for the file.
void file_load(Request& request, Call_params& params) {
    bool as_text = file_mode_param(params, 0);
    const String& name = file_name_param(params, 1, "file name must not be code");
    int count = params.count();
    HashStringValue* options = nullptr;
    const String* user_name = nullptr;
    if (count > 2) {
        Value& last = params.check_junction(count - 1, false, "filename or options must not be code");
        options = last.to_hash();
        // With three parameters, a hash leaves user_name null and other values become the name.
        // With four, the third is the name and the fourth is tried as the hash.
        if (count == 3 && !options)
            user_name = &params.as_string(2, "file name must be string");
        if (count == 4)
            user_name = &params.as_string(2, "file name must be string");
    }
    // An empty name counts as none, so the value is named by its disk path below.
    if (user_name && user_name->is_empty())
        user_name = nullptr;
    off_t offset = file_option_number(request, options, "offset");
    off_t limit = file_option_number(request, options, "limit");
    const String& path = file_disk_path(request, name);
    File_read_outcome read =
        zv_load_file(request, request.charsets(), path, as_text, options, true, nullptr, offset, limit);
    const char* real_name = file_spec_text(user_name ? *user_name : path);
    Value* content_type = nullptr;
    // Headers are present for a page and null for a disk file. A page without this header leaves
    // content_type null, and the type is then chosen from the name.
    if (read.headers)
        if (Value* header = read.headers->to_hash()->get(String::Chars("CONTENT-TYPE", 0)))
            content_type = new VString(*new String(header->string_or_throw().flatten(), L_CLEAN));
    VFile& file = constructed_file(request);
    file.set(true, read.data, read.length, real_name,
             &file_content_type(request, content_type, *new String(real_name, L_FILE_SPEC)));
    file.set_mode(as_text);
    if (read.headers) {
        for (HashStringValue::Pair* pair = read.headers->to_hash()->first(); pair; pair = pair->next)
            file.fields().put(String::Chars(pair->key), pair->value);
        // A page has headers as its fields in place of dates. Going on would stat its path as a
        // disk file.
        return;
    }
    // This is a separate look at the path after the read, so the dates are those of the file at
    // this moment.
    put_stat_dates(file, path);
}

// Size and dates without contents; the name is the one the script gave.
void file_stat(Request& request, Call_params& params) {
    const String& name = file_name_param(params, 0, "file name must not be code");
    const String& path = file_disk_path(request, name);
    off_t size;
    time_t access_time, modification_time, change_time;
    zv_stat_file(path, size, access_time, modification_time, change_time, true);
    const char* real_name = file_spec_text(name);
    VFile& file = constructed_file(request);
    // Null data with a real size marks a stat-ed file. The length therefore does not promise
    // readable bytes, and code that needs them must go through self_file_with_data.
    file.set(true, nullptr, static_cast<size_t>(size), real_name,
             &file_content_type(request, nullptr, *new String(real_name, L_FILE_SPEC)));
    put_file_dates(file, access_time, modification_time, change_time);
}
