// Random bytes and version-4 UUIDs, used by math and the multipart boundaries.
#ifndef ZORVEL_CORE_RANDOM_H
#define ZORVEL_CORE_RANDOM_H

#include <cstddef>
#include <cstdint>

// Fills size bytes: from the kernel's generator, else "/dev/urandom" or
// "/dev/random", and whatever is still missing from rand().
void zv_random_bytes(void* buffer, size_t size);

struct Uuid {
    uint32_t time_low;
    uint16_t time_mid;
    uint16_t time_hi_and_version;
    uint16_t clock_seq;
    unsigned char node[6];
};
static_assert(sizeof(Uuid) == 16, "a UUID record is 16 bytes");

// A random UUID of version 4, variant 1.
Uuid zv_random_uuid();

#endif
