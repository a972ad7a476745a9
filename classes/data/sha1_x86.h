// SHA-1 blocks with the x86 SHA extensions, for processors that have them.
#ifndef ZORVEL_CLASSES_DATA_SHA1_X86_H
#define ZORVEL_CLASSES_DATA_SHA1_X86_H

#include <cstddef>
#include <cstdint>

// Whether this processor has the SHA and SSE4.1 instructions.
bool sha1_x86_available();

// Processes blocks 64-byte blocks of data into the five hash words. Only
// called when sha1_x86_available().
void sha1_blocks_x86(uint32_t hash[5], const unsigned char* data, size_t blocks);

#endif
