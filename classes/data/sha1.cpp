// SHA-1 as FIPS 180-1 defines it, with the 16-word schedule kept in a ring.
// Whole 64-byte blocks of the input are processed where they lie.
#include "classes/data/sha1.h"

#include <cstring>

namespace {

inline uint32_t rotate_left(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline uint32_t load_be32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

void process_block(uint32_t hash[5], const unsigned char* block) {
    uint32_t w[16];
    for (int t = 0; t < 16; ++t)
        w[t] = load_be32(block + 4 * t);
    uint32_t a = hash[0], b = hash[1], c = hash[2], d = hash[3], e = hash[4];
    auto schedule = [&w](int t) {
        uint32_t value = rotate_left(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
        w[t & 15] = value;
        return value;
    };
    auto round = [&](uint32_t f, uint32_t k, uint32_t word) {
        uint32_t temp = rotate_left(a, 5) + f + e + k + word;
        e = d;
        d = c;
        c = rotate_left(b, 30);
        b = a;
        a = temp;
    };
    for (int t = 0; t < 16; ++t)
        round((b & c) | (~b & d), 0x5A827999, w[t]);
    for (int t = 16; t < 20; ++t)
        round((b & c) | (~b & d), 0x5A827999, schedule(t));
    for (int t = 20; t < 40; ++t)
        round(b ^ c ^ d, 0x6ED9EBA1, schedule(t));
    for (int t = 40; t < 60; ++t)
        round((b & c) | (b & d) | (c & d), 0x8F1BBCDC, schedule(t));
    for (int t = 60; t < 80; ++t)
        round(b ^ c ^ d, 0xCA62C1D6, schedule(t));
    hash[0] += a;
    hash[1] += b;
    hash[2] += c;
    hash[3] += d;
    hash[4] += e;
}

void count_bits(Sha1_context& context, size_t length) {
    uint64_t before = static_cast<uint64_t>(context.length_high) << 32 | context.length_low;
    uint64_t added = static_cast<uint64_t>(length) << 3;
    uint64_t after = before + added;
    if (after < before || (static_cast<uint64_t>(length) >> 61) != 0)
        context.corrupted = true;
    context.length_low = static_cast<uint32_t>(after);
    context.length_high = static_cast<uint32_t>(after >> 32);
}

}  // namespace

void sha1_init(Sha1_context& context) {
    context.length_low = context.length_high = 0;
    context.block_index = 0;
    context.hash[0] = 0x67452301;
    context.hash[1] = 0xEFCDAB89;
    context.hash[2] = 0x98BADCFE;
    context.hash[3] = 0x10325476;
    context.hash[4] = 0xC3D2E1F0;
    context.computed = false;
    context.corrupted = false;
}

void sha1_update(Sha1_context& context, const void* data, size_t length) {
    if (!length || context.computed || context.corrupted)
        return;
    count_bits(context, length);
    const unsigned char* input = static_cast<const unsigned char*>(data);
    if (context.block_index) {
        size_t taken = 64 - context.block_index < length ? 64 - context.block_index : length;
        memcpy(context.block + context.block_index, input, taken);
        context.block_index += taken;
        input += taken;
        length -= taken;
        if (context.block_index < 64)
            return;
        process_block(context.hash, context.block);
        context.block_index = 0;
    }
    for (; length >= 64; input += 64, length -= 64)
        process_block(context.hash, input);
    memcpy(context.block, input, length);
    context.block_index = length;
}

bool sha1_final(Sha1_context& context) {
    if (context.corrupted)
        return false;
    if (context.computed)
        return true;
    size_t index = context.block_index;
    context.block[index++] = 0x80;
    if (index > 56) {
        memset(context.block + index, 0, 64 - index);
        process_block(context.hash, context.block);
        index = 0;
    }
    memset(context.block + index, 0, 56 - index);
    for (int i = 0; i < 4; ++i) {
        context.block[56 + i] = static_cast<unsigned char>(context.length_high >> (24 - 8 * i));
        context.block[60 + i] = static_cast<unsigned char>(context.length_low >> (24 - 8 * i));
    }
    process_block(context.hash, context.block);
    memset(context.block, 0, sizeof context.block);
    context.length_low = context.length_high = 0;
    context.computed = true;
    return true;
}
