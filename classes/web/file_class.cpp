// The file class: the class object of file values, the registration of its
// methods, and the parameter conventions its methods share. The methods live
// in the files of their concerns beside this one (file_contents, file_disk,
// file_names, file_codec, file_sql, file_exec).
#include "classes/web/file_class.h"

#include "classes/data/vdate.h"
#include "classes/web/file_exec.h"
#include "classes/web/file_natives.h"
#include "classes/web/vfile.h"
#include "core/charset.h"
#include "core/charset_registry.h"
#include "core/exception.h"
#include "core/file_spec.h"
#include "core/value_classes.h"
#include "core/vstring.h"
#include "engine/builtin_classes.h"
#include "engine/call_params.h"
#include "engine/request.h"
#include "engine/wcontext.h"

namespace {

Methoded* make_file_class() { return &file_class_object(); }

// Defined at namespace scope, so the provider is set up during static initialisation. It is given
// only the function; the class object is made when make_file_class or file_class_object is first
// called, and both give the same object.
Builtin_class_provider provider(BUILTIN_FILE, make_file_class);

// A time below zero is stored as 0, so -1 becomes the date of the epoch and the field is still
// present.
void put_date(VFile& file, const char* name, time_t time) {
    file.fields().put(String::Chars(name, 0), new VDate(time < 0 ? 0 : time));
}

}  // namespace

// Gives true for "text" and false for "binary". Any other word raises an error that carries the
// given mode, so callers can use the result without a further check.
bool file_mode_param(Call_params& params, int index) {
    const String& mode = params.as_string(index, "mode must not be code");
    if (name_is(mode, "text"))
        return true;
    if (name_is(mode, "binary"))
        return false;
    throw Exception("zorvel.runtime", &mode, "is invalid mode, must be either 'text' or 'binary'");
}

const String& file_name_param(Call_params& params, int index, const char* message) {
    return params.as_string(index, message);
}

// The check sees the name as the caller passed it, before disk_path turns it into a path. The
// methods on disk files get their paths here, so a new one that called disk_path itself would skip
// the check.
const String& file_disk_path(Request& request, const String& name) {
    refuse_tainted_url(name);
    return request.disk_path(name);
}

const char* file_spec_text(const String& name) {
    String::Chars escaped = String::escape_forced(name, L_FILE_SPEC);
    return CORD_to_const_char_star(escaped.body(), escaped.length());
}

// Null when the current self is not a file value. base64, crc32 and md5 use that to choose between
// a disk file named by a parameter and the value's own bytes.
VFile* self_file(Request& request) { return dynamic_cast<VFile*>(&request.current_self()); }

VFile& self_file_with_data(Request& request) {
    VFile* file = self_file(request);
    // The test is on the data pointer, not on the length: file_stat sets a size with null data,
    // and such a value must not reach code that reads its bytes.
    if (!file || !file->data())
        throw Exception("zorvel.runtime", nullptr, "getting value of stat-ed file");
    return *file;
}

const Charset& file_charset_option(Request& request, Value& name) {
    // The name is upper-cased before the lookup, so "utf-8" is looked up as "UTF-8". The case
    // tables are those of the request's source charset.
    const String& upper =
        name.string_or_throw().change_case(*request.charsets().source, String::CHANGE_CASE_UPPER);
    return Charset_registry::get(upper.chars());
}

Value& file_content_type(Request& request, Value* option, const String& name) {
    if (option)
        return *option;
    return *new VString(request.content_type_for(name));
}

void put_file_dates(VFile& file, time_t access_time, time_t modification_time, time_t change_time) {
    put_date(file, "adate", access_time);
    put_date(file, "mdate", modification_time);
    put_date(file, "cdate", change_time);
}

void write_file_string(Request& request, const String& result) {
    request.write_context()->append_string(result, request.language());
}

// The two numbers are the least and most parameters. Bodies read parameters below the minimum
// without looking at the count, as file_create does with its third, so lowering a minimum needs a
// check in the body.
MFile::MFile() : Methoded("file") {
    const Method::Call_type dynamic = Method::CT_DYNAMIC;
    const Method::Call_type static_call = Method::CT_STATIC;
    register_native("create", dynamic, file_create, 3, 4);
    register_native("save", dynamic, file_save, 2, 3);
    register_native("delete", static_call, file_delete, 1, 1);
    register_native("move", static_call, file_move, 2, 2);
    register_native("load", dynamic, file_load, 2, 4);
    register_native("stat", dynamic, file_stat, 1, 1);
    register_native("cgi", dynamic, file_cgi, 1, 53);
    register_native("exec", dynamic, file_exec, 1, 53);
    register_native("list", static_call, file_list, 1, 2);
    register_native("lock", static_call, file_lock, 2, 2);
    register_native("find", static_call, file_find, 1, 2);
    register_native("dirname", static_call, file_dirname, 1, 1);
    register_native("basename", static_call, file_basename, 1, 1);
    register_native("justname", static_call, file_justname, 1, 1);
    register_native("justext", static_call, file_justext, 1, 1);
    register_native("fullpath", static_call, file_fullpath, 1, 1);
    register_native("sql-string", dynamic, file_sql_string, 0, 0);
    register_native("sql", dynamic, file_sql, 1, 2);
    // On a file value, no parameters encodes, one decodes, and three or four decode with a mode
    // and name. The range cannot leave out two, so file_base64 refuses that count itself.
    register_native("base64", Method::CT_ANY, file_base64, 0, 4);
    register_native("crc32", Method::CT_ANY, file_crc32, 0, 1);
    register_native("md5", Method::CT_ANY, file_md5, 0, 1);
    register_native("copy", static_call, file_copy, 2, 2);
}

Value* MFile::new_instance(Pool&) { return new VFile(); }

MFile& file_class_object() {
    static MFile* made = nullptr;
    if (!made) {
        made = new MFile();
        file_class = made;
    }
    return *made;
}
