// Writing and reading the bytes of cache files.
#include "engine/cache_file.h"

namespace {

const uint32_t cache_file_version = 6;
const size_t header_size = 16;
const size_t expiry_offset = 8;

void put_le(char* at, uint64_t value, size_t size) {
    for (size_t i = 0; i < size; ++i)
        at[i] = static_cast<char>(value >> (8 * i));
}

uint64_t get_le(const char* at, size_t size) {
    uint64_t value = 0;
    // The step through unsigned char matters where char is signed: a byte of 0x80 or more would
    // otherwise be sign-extended and set the higher bits of value.
    for (size_t i = 0; i < size; ++i)
        value |= static_cast<uint64_t>(static_cast<unsigned char>(at[i])) << (8 * i);
    return value;
}

}  // namespace

String::Serialized cache_file_image(const String& text, int64_t expiry) {
    // The argument puts the String part after the header. The lines below fill bytes 0 to 3 and 8
    // to 15 of it.
    String::Serialized image = text.serialize(header_size);
    put_le(image.data, cache_file_version, 4);
    put_le(image.data + expiry_offset, static_cast<uint64_t>(expiry), 8);
    return image;
}

bool read_cache_file(const char* data, size_t size, int64_t& expiry, String& text) {
    // The size test comes before get_le, which has no bounds check of its own.
    if (!data || size < header_size || get_le(data, 4) != cache_file_version)
        return false;
    // Set before the text is read, so expiry may have changed even when the result is false.
    expiry = static_cast<int64_t>(get_le(data + expiry_offset, 8));
    return text.deserialize(data, size, header_size);
}
