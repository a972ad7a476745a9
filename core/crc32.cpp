// The table-driven CRC-32: one table lookup a byte.
#include "core/crc32.h"

namespace {

const uint32_t polynomial = 0xEDB88320u;

struct Crc_table {
    uint32_t entries[256];

    Crc_table() {
        for (uint32_t byte = 0; byte < 256; byte++) {
            uint32_t crc = byte;
            for (int bit = 0; bit < 8; bit++)
                crc = (crc & 1) ? (crc >> 1) ^ polynomial : crc >> 1;
            entries[byte] = crc;
        }
    }
};

// Built by the first call; shared by every later one.
const uint32_t* crc_table() {
    static const Crc_table table;
    return table.entries;
}

}  // namespace

uint32_t zv_crc32_continue(uint32_t crc, const char* buffer, size_t length) {
    const uint32_t* table = crc_table();
    const unsigned char* in = reinterpret_cast<const unsigned char*>(buffer);
    uint32_t state = ~crc;
    for (size_t i = 0; i < length; i++)
        state = table[(state ^ in[i]) & 0xff] ^ (state >> 8);
    return ~state;
}

uint32_t zv_crc32(const char* buffer, size_t length) { return zv_crc32_continue(0, buffer, length); }
