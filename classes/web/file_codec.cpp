// The file class's encodings and digests: base64 (of a disk file or a file
// value, and file values decoded from base64 text), crc32 and md5. Disk files
// are read in blocks under a shared lock, never held whole.
#include "classes/data/md5.h"
#include "classes/data/method_options.h"
#include "classes/web/file_natives.h"
#include "classes/web/vfile.h"
#include "core/base64.h"
#include "core/crc32.h"
#include "core/exception.h"
#include "core/file_access.h"
#include "core/text_cut.h"
#include "core/vint.h"
#include "core/vstring.h"
#include "engine/call_params.h"
#include "engine/request.h"

namespace {

const size_t md5_block_size = 4096;

// The file name of the static forms; none raises "file name must be defined".
const String& digest_file_path(Request& request, Call_params& params) {
    if (params.count() == 0)
        throw Exception("zorvel.runtime", nullptr, "file name must be defined");
    return file_disk_path(request, params.as_string(0, "file name must be string"));
}

void md5_of_blocks(const struct stat&, int descriptor, const String&, const char*, bool, void* context) {
    Md5_context& md5 = *static_cast<Md5_context*>(context);
    char block[md5_block_size];
    while (size_t length = safe_read(descriptor, block, md5_block_size))
        md5_update(md5, block, length);
}

void write_digest(Request& request, Md5_context& md5) {
    unsigned char digest[md5_digest_size];
    md5_final(digest, md5);
    char* hex = static_cast<char*>(safe_malloc_text(2 * md5_digest_size + 1));
    digest_to_hex(digest, md5_digest_size, hex);
    write_file_string(request, *new String(hex, L_CLEAN));
}

void write_tainted_text(Request& request, const char* text) {
    write_file_string(request, *new String(text ? text : "", L_TAINTED));
}

// ^file::base64[encoded]: the bytes without a name or a content type.
void decode_unnamed(Request& request, Call_params& params) {
    const String& encoded = params.as_string(0, "parameter must be string");
    char* bytes;
    size_t length = zv_base64_decode(encoded.flatten(), encoded.byte_length(), &bytes);
    self_file(request)->set(true, bytes, length, nullptr, nullptr);
}

// ^file::base64[mode;name;encoded] and with the options after them; the
// name is escaped but does not become a disk path.
void decode_named(Request& request, Call_params& params) {
    bool as_text = file_mode_param(params, 0);
    const String& name = params.as_string(1, "file name must be string");
    Value* content_type = nullptr;
    if (HashStringValue* options = options_hash_param(params, 3)) {
        int recognised = 0;
        content_type = take_option(*options, "content-type", recognised);
        check_options_count(*options, recognised);
    }
    const String& encoded = params.as_string(2, "parameter must be string");
    char* bytes;
    size_t length = zv_base64_decode(encoded.flatten(), encoded.byte_length(), &bytes);
    if (as_text && length)
        fix_line_breaks(bytes, &length);
    if (content_type)
        content_type = new VString(content_type->string_or_throw());
    const char* real_name = file_spec_text(name);
    VFile& file = *self_file(request);
    file.set(true, bytes, length, real_name,
             &file_content_type(request, content_type, *new String(real_name, L_FILE_SPEC)));
    file.set_mode(as_text);
}

}  // namespace

// On the class: the encoding of a disk file. On a file value: the encoding
// of its bytes without parameters, else a decoding into the value.
void file_base64(Request& request, Call_params& params) {
    VFile* self = self_file(request);
    if (!self) {
        write_tainted_text(request, zv_base64_encode(digest_file_path(request, params)));
        return;
    }
    switch (params.count()) {
    case 0: {
        VFile& file = self_file_with_data(request);
        write_tainted_text(request, zv_base64_encode(file.data(), file.length()));
        return;
    }
    case 1:
        decode_unnamed(request, params);
        return;
    case 2:
        throw Exception("zorvel.runtime", nullptr, "constructor can't have less then 3 parameters (has %d parameters)",
                        params.count());
    default:
        decode_named(request, params);
    }
}

// The CRC-32 as a signed int: values of 2^31 and above come out negative.
void file_crc32(Request& request, Call_params& params) {
    uint32_t crc;
    if (self_file(request)) {
        VFile& file = self_file_with_data(request);
        crc = zv_crc32(file.data(), file.length());
    } else {
        crc = zv_crc32(digest_file_path(request, params));
    }
    request.write_result(*new VInt(static_cast<int32_t>(crc)));
}

void file_md5(Request& request, Call_params& params) {
    Md5_context md5;
    md5_init(md5);
    if (self_file(request)) {
        VFile& file = self_file_with_data(request);
        md5_update(md5, file.data(), file.length());
    } else {
        zv_read_locked(digest_file_path(request, params), "md5", md5_of_blocks, &md5, false, true);
    }
    write_digest(request, md5);
}
