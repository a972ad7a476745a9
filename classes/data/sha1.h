// SHA-1 (FIPS 180-1), the digest of math:sha1.
#ifndef ZORVEL_CLASSES_DATA_SHA1_H
#define ZORVEL_CLASSES_DATA_SHA1_H

#include <cstddef>
#include <cstdint>

struct Sha1_context {
    uint32_t hash[5];
    // The message length in bits.
    uint32_t length_low;
    uint32_t length_high;
    unsigned char block[64];
    size_t block_index;
    bool computed;
    // Set when the length counter overflowed (more than 2^64 - 1 bits).
    bool corrupted;
};

void sha1_init(Sha1_context& context);
void sha1_update(Sha1_context& context, const void* data, size_t length);
// Pads the message; afterwards hash holds the five result words. False when
// the context is corrupted.
bool sha1_final(Sha1_context& context);

// The blocks of data (64 bytes each) into the five hash words, in plain
// C++; the updates use the processor's SHA instructions instead where it
// has them.
void sha1_blocks_portable(uint32_t hash[5], const unsigned char* data, size_t blocks);

#endif
