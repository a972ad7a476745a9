// MD5 as RFC 1321 defines it. Whole 64-byte blocks of the input are
// transformed in place, without copying them through the context's buffer.
#include "classes/data/md5.h"

#include <cstring>

namespace {

// Hashes a message as a stream: the context holds the running four-word state, the total bit count
// and up to 63 bytes that do not yet fill a block. Each update tops up that partial block, runs
// transform over whole blocks and keeps the tail; the final call pads through the same update path
// and then copies the state out. The context must be initialised first, and again before reuse,
// because finishing zeroes it. Rotation counts must lie in 1 to 31, since a shift by 32 is
// undefined.
inline uint32_t rotate_left(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline uint32_t load_le32(const unsigned char* p) {
    uint32_t value;
    memcpy(&value, p, 4);  // the hosts this runs on are little-endian
    return value;
}

// Expands to two statements, so it cannot stand alone as the body of an unbraced if or loop. Only
// a changes; callers permute the four names instead of moving values, and after four steps each
// name has its first role again.
#define MD5_STEP(f, a, b, c, d, x, s, ac) \
    a += f(b, c, d) + (x) + (ac);         \
    a = rotate_left(a, s) + b;

// Picks bits of y where x is 1 and bits of z where x is 0, with one operation fewer than the
// and/or form.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
// The same selection with z as the selector: x where z is 1, y where it is 0.
#define MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

// Mixes one 64-byte block into state. The working copies are added to the old state at the end,
// not stored over it, so each block's result depends on all blocks before it. The block may have
// any alignment, since the words are loaded by memcpy.
void transform(uint32_t state[4], const unsigned char* block) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = load_le32(block + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    // The four groups of sixteen steps read the words in different orders: 0, 1, 2 and on; then
    // from 1 in steps of 5; from 5 in steps of 3; from 0 in steps of 7, all modulo 16. Each step
    // needs the result of the one before, so none can be reordered.
    MD5_STEP(MD5_F, a, b, c, d, x[0], 7, 0xd76aa478) MD5_STEP(MD5_F, d, a, b, c, x[1], 12, 0xe8c7b756)
    MD5_STEP(MD5_F, c, d, a, b, x[2], 17, 0x242070db) MD5_STEP(MD5_F, b, c, d, a, x[3], 22, 0xc1bdceee)
    MD5_STEP(MD5_F, a, b, c, d, x[4], 7, 0xf57c0faf) MD5_STEP(MD5_F, d, a, b, c, x[5], 12, 0x4787c62a)
    MD5_STEP(MD5_F, c, d, a, b, x[6], 17, 0xa8304613) MD5_STEP(MD5_F, b, c, d, a, x[7], 22, 0xfd469501)
    MD5_STEP(MD5_F, a, b, c, d, x[8], 7, 0x698098d8) MD5_STEP(MD5_F, d, a, b, c, x[9], 12, 0x8b44f7af)
    MD5_STEP(MD5_F, c, d, a, b, x[10], 17, 0xffff5bb1) MD5_STEP(MD5_F, b, c, d, a, x[11], 22, 0x895cd7be)
    MD5_STEP(MD5_F, a, b, c, d, x[12], 7, 0x6b901122) MD5_STEP(MD5_F, d, a, b, c, x[13], 12, 0xfd987193)
    MD5_STEP(MD5_F, c, d, a, b, x[14], 17, 0xa679438e) MD5_STEP(MD5_F, b, c, d, a, x[15], 22, 0x49b40821)

    MD5_STEP(MD5_G, a, b, c, d, x[1], 5, 0xf61e2562) MD5_STEP(MD5_G, d, a, b, c, x[6], 9, 0xc040b340)
    MD5_STEP(MD5_G, c, d, a, b, x[11], 14, 0x265e5a51) MD5_STEP(MD5_G, b, c, d, a, x[0], 20, 0xe9b6c7aa)
    MD5_STEP(MD5_G, a, b, c, d, x[5], 5, 0xd62f105d) MD5_STEP(MD5_G, d, a, b, c, x[10], 9, 0x02441453)
    MD5_STEP(MD5_G, c, d, a, b, x[15], 14, 0xd8a1e681) MD5_STEP(MD5_G, b, c, d, a, x[4], 20, 0xe7d3fbc8)
    MD5_STEP(MD5_G, a, b, c, d, x[9], 5, 0x21e1cde6) MD5_STEP(MD5_G, d, a, b, c, x[14], 9, 0xc33707d6)
    MD5_STEP(MD5_G, c, d, a, b, x[3], 14, 0xf4d50d87) MD5_STEP(MD5_G, b, c, d, a, x[8], 20, 0x455a14ed)
    MD5_STEP(MD5_G, a, b, c, d, x[13], 5, 0xa9e3e905) MD5_STEP(MD5_G, d, a, b, c, x[2], 9, 0xfcefa3f8)
    MD5_STEP(MD5_G, c, d, a, b, x[7], 14, 0x676f02d9) MD5_STEP(MD5_G, b, c, d, a, x[12], 20, 0x8d2a4c8a)

    MD5_STEP(MD5_H, a, b, c, d, x[5], 4, 0xfffa3942) MD5_STEP(MD5_H, d, a, b, c, x[8], 11, 0x8771f681)
    MD5_STEP(MD5_H, c, d, a, b, x[11], 16, 0x6d9d6122) MD5_STEP(MD5_H, b, c, d, a, x[14], 23, 0xfde5380c)
    MD5_STEP(MD5_H, a, b, c, d, x[1], 4, 0xa4beea44) MD5_STEP(MD5_H, d, a, b, c, x[4], 11, 0x4bdecfa9)
    MD5_STEP(MD5_H, c, d, a, b, x[7], 16, 0xf6bb4b60) MD5_STEP(MD5_H, b, c, d, a, x[10], 23, 0xbebfbc70)
    MD5_STEP(MD5_H, a, b, c, d, x[13], 4, 0x289b7ec6) MD5_STEP(MD5_H, d, a, b, c, x[0], 11, 0xeaa127fa)
    MD5_STEP(MD5_H, c, d, a, b, x[3], 16, 0xd4ef3085) MD5_STEP(MD5_H, b, c, d, a, x[6], 23, 0x04881d05)
    MD5_STEP(MD5_H, a, b, c, d, x[9], 4, 0xd9d4d039) MD5_STEP(MD5_H, d, a, b, c, x[12], 11, 0xe6db99e5)
    MD5_STEP(MD5_H, c, d, a, b, x[15], 16, 0x1fa27cf8) MD5_STEP(MD5_H, b, c, d, a, x[2], 23, 0xc4ac5665)

    MD5_STEP(MD5_I, a, b, c, d, x[0], 6, 0xf4292244) MD5_STEP(MD5_I, d, a, b, c, x[7], 10, 0x432aff97)
    MD5_STEP(MD5_I, c, d, a, b, x[14], 15, 0xab9423a7) MD5_STEP(MD5_I, b, c, d, a, x[5], 21, 0xfc93a039)
    MD5_STEP(MD5_I, a, b, c, d, x[12], 6, 0x655b59c3) MD5_STEP(MD5_I, d, a, b, c, x[3], 10, 0x8f0ccc92)
    MD5_STEP(MD5_I, c, d, a, b, x[10], 15, 0xffeff47d) MD5_STEP(MD5_I, b, c, d, a, x[1], 21, 0x85845dd1)
    MD5_STEP(MD5_I, a, b, c, d, x[8], 6, 0x6fa87e4f) MD5_STEP(MD5_I, d, a, b, c, x[15], 10, 0xfe2ce6e0)
    MD5_STEP(MD5_I, c, d, a, b, x[6], 15, 0xa3014314) MD5_STEP(MD5_I, b, c, d, a, x[13], 21, 0x4e0811a1)
    MD5_STEP(MD5_I, a, b, c, d, x[4], 6, 0xf7537e82) MD5_STEP(MD5_I, d, a, b, c, x[11], 10, 0xbd3af235)
    MD5_STEP(MD5_I, c, d, a, b, x[2], 15, 0x2ad7d2bb) MD5_STEP(MD5_I, b, c, d, a, x[9], 21, 0xeb86d391)

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

void md5_init(Md5_context& context) {
    context.count[0] = context.count[1] = 0;
    context.state[0] = 0x67452301;
    context.state[1] = 0xefcdab89;
    context.state[2] = 0x98badcfe;
    context.state[3] = 0x10325476;
}

void md5_update(Md5_context& context, const void* data, size_t length) {
    const unsigned char* input = static_cast<const unsigned char*>(data);
    // The buffer's fill level is not stored but derived from the bit count: 480 bits give 60
    // bytes.
    size_t index = (context.count[0] >> 3) & 0x3F;
    // The two halves are joined so that the carry out of the low word reaches the high one.
    uint64_t bits = (static_cast<uint64_t>(context.count[1]) << 32 | context.count[0]) + (static_cast<uint64_t>(length) << 3);
    context.count[0] = static_cast<uint32_t>(bits);
    context.count[1] = static_cast<uint32_t>(bits >> 32);

    size_t room = 64 - index;
    size_t done = 0;
    // A piece shorter than the room left skips this branch and is only appended, with done still
    // 0.
    if (length >= room) {
        memcpy(context.buffer + index, input, room);
        transform(context.state, context.buffer);
        // The test means that at least 64 bytes remain. With 60 bytes buffered and 200 arriving, 4
        // complete the buffer, blocks start at input offsets 4, 68 and 132, and the last 4 bytes
        // go to the buffer.
        for (done = room; done + 63 < length; done += 64)
            transform(context.state, input + done);
        index = 0;
    }
    memcpy(context.buffer + index, input + done, length - done);
}

void md5_final(unsigned char digest[md5_digest_size], Md5_context& context) {
    static const unsigned char padding[64] = {0x80};
    unsigned char bit_count[8];
    // The count must be saved before padding, because md5_update adds the padding to it as well.
    memcpy(bit_count, context.count, 8);
    size_t index = (context.count[0] >> 3) & 0x3f;
    // Pads to 56 bytes modulo 64, leaving 8 for the length. With 3 bytes buffered this is 53; with
    // 60 it is 60, which spills into a second block. The result lies between 1 and 64, so the
    // padding array suffices and its 0x80 byte is always written.
    size_t pad_length = index < 56 ? 56 - index : 120 - index;
    md5_update(context, padding, pad_length);
    md5_update(context, bit_count, 8);
    memcpy(digest, context.state, md5_digest_size);
    memset(&context, 0, sizeof context);
}

// The text buffer must hold 2 * size + 1 characters. The high half of a byte comes first: 0x3f
// becomes "3f".
void digest_to_hex(const unsigned char* digest, size_t size, char* text) {
    static const char hex[] = "0123456789abcdef";
    for (size_t i = 0; i < size; ++i) {
        text[2 * i] = hex[digest[i] >> 4];
        text[2 * i + 1] = hex[digest[i] & 0xF];
    }
    text[2 * size] = '\0';
}
