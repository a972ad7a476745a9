// SHA-1 as FIPS 180-1 defines it: rounds unrolled, the 16-word schedule
// kept in a ring.
// Whole 64-byte blocks of the input are processed where they lie.
#include "classes/data/sha1.h"

#include <cstring>

#include "classes/data/sha1_x86.h"

namespace {

// Hashes a stream by collecting partial blocks in the context and sending whole ones to either the
// processor's SHA instructions or the portable rounds. Initialisation must come first; updates may
// follow in pieces of any size, and finishing pads the last block and leaves the result in the
// context's hash words. Two flags guard this order: computed stops further input after finishing,
// and corrupted marks a message whose bit length no longer fits in 64 bits.
inline uint32_t rotate_left(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Assembles the word from single bytes, so it works for any alignment and host byte order.
inline uint32_t load_be32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

// One round: e takes the new word, b is rotated; the callers rotate the
// roles of the five variables instead of moving their values.
#define SHA1_ROUND(a, b, c, d, e, f, k, word)            \
    e += rotate_left(a, 5) + (f) + (k) + (word);         \
    b = rotate_left(b, 30);

// Takes bits of c where b is 1 and bits of d where b is 0.
#define SHA1_CHOOSE(b, c, d) ((d) ^ ((b) & ((c) ^ (d))))
#define SHA1_PARITY(b, c, d) ((b) ^ (c) ^ (d))
// Each result bit is the value that at least two of the three inputs share.
#define SHA1_MAJORITY(b, c, d) (((b) & (c)) | ((d) & ((b) | (c))))

// The schedule word t (16 and up), kept in a ring of 16.
#define SHA1_WORD(t) \
    (w[(t) & 15] = rotate_left(w[((t) + 13) & 15] ^ w[((t) + 8) & 15] ^ w[((t) + 2) & 15] ^ w[(t) & 15], 1))

// Five rounds bring the variables back to their first roles, so uses can follow one another with
// the same names. The word is evaluated once per round, which matters because SHA1_WORD overwrites
// its ring slot; rounds must therefore run in rising t. Word 16, for example, combines slots 13,
// 8, 2 and 0 and replaces slot 0.
#define SHA1_FIVE(f, k, word, t)                                  \
    SHA1_ROUND(a, b, c, d, e, f(b, c, d), k, word(t))             \
    SHA1_ROUND(e, a, b, c, d, f(a, b, c), k, word((t) + 1))       \
    SHA1_ROUND(d, e, a, b, c, f(e, a, b), k, word((t) + 2))       \
    SHA1_ROUND(c, d, e, a, b, f(d, e, a), k, word((t) + 3))       \
    SHA1_ROUND(b, c, d, e, a, f(c, d, e), k, word((t) + 4))

#define SHA1_LOADED(t) w[t]

// Rounds 0 to 15 use the loaded words and later ones the computed schedule. That change falls
// inside a group of five, so rounds 15 to 19 are written out singly.
void process_block(uint32_t hash[5], const unsigned char* block) {
    uint32_t w[16];
    for (int t = 0; t < 16; ++t)
        w[t] = load_be32(block + 4 * t);
    uint32_t a = hash[0], b = hash[1], c = hash[2], d = hash[3], e = hash[4];
    SHA1_FIVE(SHA1_CHOOSE, 0x5A827999, SHA1_LOADED, 0)
    SHA1_FIVE(SHA1_CHOOSE, 0x5A827999, SHA1_LOADED, 5)
    SHA1_FIVE(SHA1_CHOOSE, 0x5A827999, SHA1_LOADED, 10)
    SHA1_ROUND(a, b, c, d, e, SHA1_CHOOSE(b, c, d), 0x5A827999, w[15])
    SHA1_ROUND(e, a, b, c, d, SHA1_CHOOSE(a, b, c), 0x5A827999, SHA1_WORD(16))
    SHA1_ROUND(d, e, a, b, c, SHA1_CHOOSE(e, a, b), 0x5A827999, SHA1_WORD(17))
    SHA1_ROUND(c, d, e, a, b, SHA1_CHOOSE(d, e, a), 0x5A827999, SHA1_WORD(18))
    SHA1_ROUND(b, c, d, e, a, SHA1_CHOOSE(c, d, e), 0x5A827999, SHA1_WORD(19))
    SHA1_FIVE(SHA1_PARITY, 0x6ED9EBA1, SHA1_WORD, 20)
    SHA1_FIVE(SHA1_PARITY, 0x6ED9EBA1, SHA1_WORD, 25)
    SHA1_FIVE(SHA1_PARITY, 0x6ED9EBA1, SHA1_WORD, 30)
    SHA1_FIVE(SHA1_PARITY, 0x6ED9EBA1, SHA1_WORD, 35)
    SHA1_FIVE(SHA1_MAJORITY, 0x8F1BBCDC, SHA1_WORD, 40)
    SHA1_FIVE(SHA1_MAJORITY, 0x8F1BBCDC, SHA1_WORD, 45)
    SHA1_FIVE(SHA1_MAJORITY, 0x8F1BBCDC, SHA1_WORD, 50)
    SHA1_FIVE(SHA1_MAJORITY, 0x8F1BBCDC, SHA1_WORD, 55)
    SHA1_FIVE(SHA1_PARITY, 0xCA62C1D6, SHA1_WORD, 60)
    SHA1_FIVE(SHA1_PARITY, 0xCA62C1D6, SHA1_WORD, 65)
    SHA1_FIVE(SHA1_PARITY, 0xCA62C1D6, SHA1_WORD, 70)
    SHA1_FIVE(SHA1_PARITY, 0xCA62C1D6, SHA1_WORD, 75)
    hash[0] += a;
    hash[1] += b;
    hash[2] += c;
    hash[3] += d;
    hash[4] += e;
}

// The blocks of data, with the SHA instructions where the processor has them.
void process_blocks(uint32_t hash[5], const unsigned char* data, size_t blocks) {
    // The processor is asked once, on the first call, and the answer is kept for the life of the
    // process.
    static const bool use_x86 = sha1_x86_available();
    if (use_x86) {
        sha1_blocks_x86(hash, data, blocks);
        return;
    }
    sha1_blocks_portable(hash, data, blocks);
}

void count_bits(Sha1_context& context, size_t length) {
    uint64_t before = static_cast<uint64_t>(context.length_high) << 32 | context.length_low;
    uint64_t added = static_cast<uint64_t>(length) << 3;
    uint64_t after = before + added;
    // Two overflows are caught: the sum wrapping round, and a length of 2^61 bytes or more, whose
    // bit count already loses its top bits in the shift.
    if (after < before || (static_cast<uint64_t>(length) >> 61) != 0)
        context.corrupted = true;
    context.length_low = static_cast<uint32_t>(after);
    context.length_high = static_cast<uint32_t>(after >> 32);
}

}  // namespace

void sha1_blocks_portable(uint32_t hash[5], const unsigned char* data, size_t blocks) {
    for (; blocks > 0; --blocks, data += 64)
        process_block(hash, data);
}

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
    // An empty piece changes nothing, and input after finishing or after an overflow is dropped
    // silently; the overflow shows up when sha1_final returns false.
    if (!length || context.computed || context.corrupted)
        return;
    count_bits(context, length);
    const unsigned char* input = static_cast<const unsigned char*>(data);
    if (context.block_index) {
        // Takes the smaller of the room in the block and the input. With 60 bytes held and 200
        // arriving, 4 complete the block, three blocks are hashed in place and 4 bytes are kept.
        size_t taken = 64 - context.block_index < length ? 64 - context.block_index : length;
        memcpy(context.block + context.block_index, input, taken);
        context.block_index += taken;
        input += taken;
        length -= taken;
        // The block is still not full, so all input has been used up.
        if (context.block_index < 64)
            return;
        process_blocks(context.hash, context.block, 1);
        context.block_index = 0;
    }
    size_t whole = length / 64;
    process_blocks(context.hash, input, whole);
    input += whole * 64;
    length -= whole * 64;
    memcpy(context.block, input, length);
    // The remainder is below 64, so block_index never stays at 64 between calls and sha1_final has
    // room for its marker byte.
    context.block_index = length;
}

bool sha1_final(Sha1_context& context) {
    if (context.corrupted)
        return false;
    // A repeated call must not pad again, as that would change the finished hash.
    if (context.computed)
        return true;
    size_t index = context.block_index;
    context.block[index++] = 0x80;
    // The length needs the last 8 bytes. A 55-byte tail plus the marker just fits; a 56-byte tail
    // fills this block with zeros and puts the length in another.
    if (index > 56) {
        memset(context.block + index, 0, 64 - index);
        process_blocks(context.hash, context.block, 1);
        index = 0;
    }
    memset(context.block + index, 0, 56 - index);
    // Stores the bit count with its highest byte first: a 3-byte message has 24 bits, so byte 63
    // becomes 0x18 and the seven before it 0.
    for (int i = 0; i < 4; ++i) {
        context.block[56 + i] = static_cast<unsigned char>(context.length_high >> (24 - 8 * i));
        context.block[60 + i] = static_cast<unsigned char>(context.length_low >> (24 - 8 * i));
    }
    process_blocks(context.hash, context.block, 1);
    // Clears the message bytes and the length but keeps hash, where the caller finds the digest.
    memset(context.block, 0, sizeof context.block);
    context.length_low = context.length_high = 0;
    context.computed = true;
    return true;
}
