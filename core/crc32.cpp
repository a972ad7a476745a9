// The table-driven CRC-32 in slices: sixteen tables let the loop take
// sixteen bytes a step (each table gives a byte's effect that many places
// further on), so a large buffer costs a fraction of one lookup a byte. The
// last bytes, and every byte on big-endian machines, go one lookup a byte.
#include "core/crc32.h"

#include <cstring>

namespace {

const uint32_t polynomial = 0xEDB88320u;
const int slices = 16;

struct Crc_table {
    // entries[k][b]: the CRC of byte b followed by k zero bytes.
    uint32_t entries[slices][256];

    Crc_table() {
        for (uint32_t byte = 0; byte < 256; byte++) {
            uint32_t crc = byte;
            for (int bit = 0; bit < 8; bit++)
                crc = (crc & 1) ? (crc >> 1) ^ polynomial : crc >> 1;
            entries[0][byte] = crc;
        }
        for (int slice = 1; slice < slices; slice++)
            for (uint32_t byte = 0; byte < 256; byte++) {
                uint32_t previous = entries[slice - 1][byte];
                entries[slice][byte] = (previous >> 8) ^ entries[0][previous & 0xff];
            }
    }
};

// Built by the first call; shared by every later one.
const Crc_table& crc_table() {
    static const Crc_table table;
    return table;
}

uint32_t load_word(const unsigned char* in) {
    uint32_t word;
    memcpy(&word, in, sizeof word);
    return word;
}

}  // namespace

uint32_t zv_crc32_continue(uint32_t crc, const char* buffer, size_t length) {
    const uint32_t(&table)[slices][256] = crc_table().entries;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(buffer);
    uint32_t state = ~crc;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    for (; length >= slices; length -= slices, in += slices) {
        uint32_t a = load_word(in) ^ state;
        uint32_t b = load_word(in + 4);
        uint32_t c = load_word(in + 8);
        uint32_t d = load_word(in + 12);
        state = table[15][a & 0xff] ^ table[14][(a >> 8) & 0xff] ^ table[13][(a >> 16) & 0xff] ^ table[12][a >> 24] ^
                table[11][b & 0xff] ^ table[10][(b >> 8) & 0xff] ^ table[9][(b >> 16) & 0xff] ^ table[8][b >> 24] ^
                table[7][c & 0xff] ^ table[6][(c >> 8) & 0xff] ^ table[5][(c >> 16) & 0xff] ^ table[4][c >> 24] ^
                table[3][d & 0xff] ^ table[2][(d >> 8) & 0xff] ^ table[1][(d >> 16) & 0xff] ^ table[0][d >> 24];
    }
#endif
    for (; length; length--, in++)
        state = table[0][(state ^ *in) & 0xff] ^ (state >> 8);
    return ~state;
}

uint32_t zv_crc32(const char* buffer, size_t length) { return zv_crc32_continue(0, buffer, length); }
