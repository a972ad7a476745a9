// The "$apr1$" MD5-crypt password hash: a thousand rounds of MD5 over the
// password, the salt and the previous digest.
#include "classes/data/password_hash.h"

#include <cstring>

#include "classes/data/md5.h"
#include "core/memory.h"

// Builds a salted password hash by deriving a first digest from password and salt, stirring it
// through the rounds, and writing its 16 bytes in a fixed shuffled order with this alphabet. The
// position of a character is its 6-bit value, so 0 is "." and 1 is "/". Changing the alphabet, the
// order of the updates or the round count would make existing hashes stop matching.
const char password_hash_alphabet[65] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

namespace {

const char apr1_magic[] = "$apr1$";
const size_t apr1_magic_length = 6;
const size_t max_salt_length = 8;

// Writes count characters of value, least significant 6 bits first.
char* to64(char* out, unsigned long value, int count) {
    while (count-- > 0) {
        *out++ = password_hash_alphabet[value & 0x3f];
        value >>= 6;
    }
    return out;
}

}  // namespace

const char* apr1_md5_crypt(const char* password, const char* salt) {
    // Skipping the prefix and stopping at "$" lets a finished hash be passed as salt:
    // "$apr1$abcdefgh$..." yields "abcdefgh".
    if (strncmp(salt, apr1_magic, apr1_magic_length) == 0)
        salt += apr1_magic_length;
    size_t salt_length = 0;
    while (salt[salt_length] && salt[salt_length] != '$' && salt_length < max_salt_length)
        ++salt_length;
    size_t password_length = strlen(password);

    Md5_context context;
    md5_init(context);
    md5_update(context, password, password_length);
    md5_update(context, apr1_magic, apr1_magic_length);
    md5_update(context, salt, salt_length);

    unsigned char digest[md5_digest_size];
    Md5_context side;
    md5_init(side);
    md5_update(side, password, password_length);
    md5_update(side, salt, salt_length);
    md5_update(side, password, password_length);
    md5_final(digest, side);

    // Feeds as many digest bytes as the password has characters, repeating the digest: 20
    // characters take 16 bytes and then 4.
    for (size_t left = password_length; left > 0; left -= left > 16 ? 16 : left)
        md5_update(context, digest, left > 16 ? 16 : left);
    // The loop below takes its zero byte from digest, so it must be cleared first.
    memset(digest, 0, sizeof digest);
    // Adds one byte per bit of the length, lowest first: length 6 (binary 110) adds the first
    // password character, then two zero bytes.
    for (size_t bits = password_length; bits; bits >>= 1)
        md5_update(context, (bits & 1) ? static_cast<const void*>(digest) : password, 1);
    md5_final(digest, context);

    // Round 0 hashes digest and password; round 1 hashes password, salt, password and digest.
    for (int round = 0; round < 1000; ++round) {
        Md5_context step;
        md5_init(step);
        if (round & 1)
            md5_update(step, password, password_length);
        else
            md5_update(step, digest, md5_digest_size);
        if (round % 3)
            md5_update(step, salt, salt_length);
        if (round % 7)
            md5_update(step, password, password_length);
        if (round & 1)
            md5_update(step, digest, md5_digest_size);
        else
            md5_update(step, password, password_length);
        md5_final(digest, step);
    }

    char* result = safe_malloc_text(apr1_magic_length + max_salt_length + 1 + 22 + 1);
    char* out = result;
    memcpy(out, apr1_magic, apr1_magic_length);
    out += apr1_magic_length;
    memcpy(out, salt, salt_length);
    out += salt_length;
    *out++ = '$';
    // Five groups of 3 bytes give 4 characters each, and byte 11 alone gives 2, making 22.
    static const int groups[5][3] = {{0, 6, 12}, {1, 7, 13}, {2, 8, 14}, {3, 9, 15}, {4, 10, 5}};
    for (const int* group : groups)
        out = to64(out, static_cast<unsigned long>(digest[group[0]]) << 16 |
                            static_cast<unsigned long>(digest[group[1]]) << 8 | digest[group[2]], 4);
    out = to64(out, digest[11], 2);
    *out = '\0';
    return result;
}
