// The file forms of CRC-32 and base64: the file is read under its shared lock
// in 4096-byte blocks and fed to the chunked forms of the two codes, so a
// large file never has to be held in memory whole.
#include "core/file_access.h"

#include "core/base64.h"
#include "core/crc32.h"
#include "core/memory.h"

namespace {

const size_t block_size = 4096;

void crc32_of_blocks(const struct stat&, int descriptor, const String&, const char*, bool, void* context) {
    uint32_t& crc = *static_cast<uint32_t*>(context);
    char block[block_size];
    while (size_t length = safe_read(descriptor, block, block_size))
        crc = zv_crc32_continue(crc, block, length);
}

// Encodes at most the size stat gave, so that a file growing meanwhile
// cannot overrun the output.
void base64_of_blocks(const struct stat& info, int descriptor, const String&, const char*, bool, void* context) {
    char*& result = *static_cast<char**>(context);
    size_t size = static_cast<size_t>(info.st_size);
    if (!size)
        return;
    char* output = safe_malloc_text(2 * size + 6);
    char* at = output;
    int groups_on_line = 0;
    Base64_encode_carry carry = {};
    char block[block_size];
    for (size_t left = size; left;) {
        size_t length = safe_read(descriptor, block, left < block_size ? left : block_size);
        if (!length)
            break;
        at += zv_base64_encode_step(block, length, at, &groups_on_line, &carry);
        left -= length;
    }
    zv_base64_encode_close(at, &groups_on_line, &carry);
    result = output;
}

}  // namespace

uint32_t zv_crc32(const String& file_name) {
    uint32_t crc = 0;
    zv_read_locked(file_name, "crc32", crc32_of_blocks, &crc, false, true);
    return crc;
}

char* zv_base64_encode(const String& file_name) {
    char* result = nullptr;
    zv_read_locked(file_name, "zv_base64_encode", base64_of_blocks, &result, false, true);
    return result;
}
