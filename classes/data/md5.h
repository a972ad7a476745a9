// MD5 (RFC 1321): the digest of math:md5, the "$apr1$" password hash and the
// md5 method of files. Feed any number of pieces with md5_update between
// md5_init and md5_final.
#ifndef ZORVEL_CLASSES_DATA_MD5_H
#define ZORVEL_CLASSES_DATA_MD5_H

#include <cstddef>
#include <cstdint>

struct Md5_context {
    uint32_t state[4];
    // The message length in bits, low word first.
    uint32_t count[2];
    unsigned char buffer[64];
};

const size_t md5_digest_size = 16;

void md5_init(Md5_context& context);
void md5_update(Md5_context& context, const void* data, size_t length);
// Writes the 16-byte digest and wipes the whole context.
void md5_final(unsigned char digest[md5_digest_size], Md5_context& context);

// Writes the digest as 32 lower-case hexadecimal digits and a NUL.
void digest_to_hex(const unsigned char* digest, size_t size, char* text);

#endif
