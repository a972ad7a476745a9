// The file value: filling it, its fields, its derived text and its JSON form.
#include "classes/web/vfile.h"

#include <cstring>

#include "core/base64.h"
#include "core/exception.h"
#include "core/file_access.h"
#include "core/json_options.h"
#include "core/value_classes.h"
#include "core/vbool.h"
#include "core/vint.h"
#include "core/vstring.h"
#include "engine/stateless_class.h"

namespace {


// Holds a file's bytes by pointer and length and answers for its fields, its text and its JSON
// form. Filling the value clears the field hash, which also drops a "text" derived from earlier
// contents. That text is computed on the first read that finds no such field, and is then kept in
// the same hash. A null data pointer marks a value without contents: taking the bytes or saving
// raises an exception, while reading "text" gives nothing and the JSON form leaves the contents
// out.
void put_field(HashStringValue& fields, const char* name, Value* value) {
    fields.put(String::Chars(name, 0), value);
}

// The name after its last backslash, then after its last slash.
const char* base_name(const char* name) {
    if (!name)
        return "noname.dat";
    // Both cuts are applied in turn: "C:\dir/a.txt" becomes "dir/a.txt", then "a.txt". A name
    // ending in a separator yields an empty string; only a null name yields "noname.dat".
    if (const char* cut = strrchr(name, '\\'))
        name = cut + 1;
    if (const char* cut = strrchr(name, '/'))
        name = cut + 1;
    return name;
}

}  // namespace

void VFile::set(bool tainted, const char* data, size_t length, const char* name, Value* content_type) {
    data_ = data;
    length_ = length;
    tainted_ = tainted;
    fields_->clear();
    // base_name() returns a pointer into the caller's string, so the field gets its own copy.
    const char* file_name = safe_strdup(base_name(name));
    put_field(*fields_, "name", new VString(*new String(file_name, L_FILE_SPEC)));
    put_field(*fields_, "size", new VInt(static_cast<int32_t>(length)));
    if (content_type)
        put_field(*fields_, "content-type", content_type);
}

void VFile::set_mode(bool text) {
    put_field(*fields_, "mode", new VString(*new String(text ? "text" : "binary", L_CLEAN)));
}

const char* VFile::value_ptr() const {
    // Only a null pointer counts as no data; an empty file with a non-null pointer passes.
    if (!data_)
        throw Exception("zorvel.runtime", nullptr, "getting value of stat-ed file");
    return data_;
}

void VFile::save(const Charset_context& charsets, const String& file_spec, bool as_text, const Charset* charset) {
    if (!data_)
        throw Exception("zorvel.runtime", &file_spec, "saving stat-ed file");
    zv_write_file(charsets, file_spec, data_, length_, as_text, false, charset);
}

Value& VFile::to_expr_operand(bool) { return VBool::get(true); }

String& VFile::derived_text() const {
    // The bytes need not end in NUL, so the scan is bounded by length_. The output never outgrows
    // the input, so length + 1 bytes suffice: the six bytes of "a\r\nb\rc" become the five of
    // "a\nb\nc".
    size_t length = strnlen(data_, length_);
    char* text = safe_malloc_text(length + 1);
    size_t out = 0;
    for (size_t i = 0; i < length; i++) {
        if (data_[i] == '\r') {
            text[out++] = '\n';
            if (i + 1 < length && data_[i + 1] == '\n')
                i++;
            continue;
        }
        text[out++] = data_[i];
    }
    text[out] = 0;
    return *new String(text, out, tainted_ ? L_TAINTED : L_AS_IS);
}

Value* VFile::read_element(const String& name) {
    // Class elements come before fields, and a stored "text" field comes before the derived one.
    if (Value* method = VStateless_object::read_element(name))
        return method;
    if (Value* field = fields_->get(name.chars()))
        return field;
    if (strcmp(name.flatten(), "text") != 0 || !data_ || length_ == 0)
        return nullptr;
    VString* text = new VString(derived_text());
    put_field(*fields_, "text", text);
    return text;
}

const String& VFile::to_json(const Json_options& options) {
    String& result = *new String();
    const char* indent = options.indent;
    // Ends the previous member and already writes the opening quote of the next key, which is why
    // the key literals used after it start without one.
    auto separator = [&] {
        result.append_cstr(",\n", L_AS_IS);
        if (indent) {
            result.append_cstr("\t", L_AS_IS);
            result.append_cstr(indent, L_AS_IS);
        }
        result.append_cstr("\"", L_AS_IS);
    };
    result.append_cstr("{\n", L_AS_IS);
    if (indent) {
        result.append_cstr("\t", L_AS_IS);
        result.append_cstr(indent, L_AS_IS);
    }
    result.append_cstr("\"class\":\"file\"", L_AS_IS);
    for (HashStringValue::Pair* pair = fields_->first(); pair; pair = pair->next) {
        String key(String::Chars(pair->key), L_CLEAN);
        // A "text" field may be there merely because someone read it earlier. Skipping it leaves
        // the decision to file_format and avoids writing the key twice.
        if (strcmp(key.flatten(), "text") == 0)
            continue;
        separator();
        key.append_into(result, L_JSON, true);
        result.append_cstr("\":", L_AS_IS);
        pair->value->to_json(options).append_into(result, keep_appended);
    }
    if (data_ && options.file_format == Json_options::FILE_BASE64) {
        separator();
        result.append_cstr("base64\":\"", L_AS_IS);
        result.append_cstr(zv_base64_encode(data_, length_), L_JSON);
        result.append_cstr("\"", L_AS_IS);
    } else if (data_ && options.file_format == Json_options::FILE_TEXT) {
        separator();
        result.append_cstr("text\":\"", L_AS_IS);
        // Empty contents give no "text" element, so the member is then written as an empty string.
        // The read may add a field to the hash, which is harmless here because the loop over the
        // fields has ended.
        if (Value* text = read_element(*new String("text", L_CLEAN)))
            text->string_or_throw().append_into(result, L_JSON, true);
        result.append_cstr("\"", L_AS_IS);
    }
    result.append_cstr("\n", L_AS_IS);
    if (indent)
        result.append_cstr(indent, L_AS_IS);
    result.append_cstr("}", L_AS_IS);
    return result;
}

VStateless_class* VFile::class_of() const { return file_class; }
