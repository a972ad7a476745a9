// Digests against their published test vectors (RFC 1321, FIPS 180-1), fed
// whole and in pieces across block boundaries; the "$apr1$" hash; UUID text.
#include "classes/data/md5.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "classes/data/math_class.h"
#include "classes/data/password_hash.h"
#include "classes/data/sha1.h"
#include "classes/data/sha1_x86.h"
#include "core/random.h"
#include "core/text_format.h"

namespace {

// Feeds data to the context piece bytes at a time, the last call taking only what is left: 80
// bytes in pieces of 63 go in as 63 and 17. Empty data makes no update call, so its digest comes
// from init and final alone. piece must not be 0, or the loop would never advance.
std::string md5_hex(const std::string& data, size_t piece) {
    Md5_context context;
    md5_init(context);
    for (size_t at = 0; at < data.size(); at += piece)
        md5_update(context, data.data() + at, std::min(piece, data.size() - at));
    unsigned char digest[md5_digest_size];
    md5_final(digest, context);
    char hex[33];
    digest_to_hex(digest, md5_digest_size, hex);
    return hex;
}

std::string sha1_hex(const std::string& data, size_t piece) {
    Sha1_context context;
    sha1_init(context);
    for (size_t at = 0; at < data.size(); at += piece)
        sha1_update(context, data.data() + at, std::min(piece, data.size() - at));
    // The digest is read out of the context after this call, so sha1_final has to leave hash in
    // place, whereas md5_final fills a separate array and zeroes its context.
    EXPECT_TRUE(sha1_final(context));
    char hex[41];
    // Each word is padded to eight digits, so a leading zero is not lost and the text is always 5
    // * 8 = 40 characters plus the terminator.
    zv_snprintf(hex, sizeof hex, "%08x%08x%08x%08x%08x", context.hash[0], context.hash[1], context.hash[2],
                context.hash[3], context.hash[4]);
    return hex;
}

struct Vector {
    std::string input;
    const char* digest;
};

// Sizes around the 64-byte block: 63 stops one byte short, 64 fits exactly, 65 runs one byte over.
// The largest hands over even the million-byte input in a single call.
const size_t pieces[] = {1, 3, 63, 64, 65, 1000000};

}  // namespace

TEST(Digest, Md5MatchesRfc1321Vectors) {
    const Vector vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Vector& vector : vectors)
        for (size_t piece : pieces)
            EXPECT_EQ(md5_hex(vector.input, piece), vector.digest) << vector.input << " in pieces of " << piece;
}

TEST(Digest, Sha1MatchesFips180Vectors) {
    const Vector vectors[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const Vector& vector : vectors)
        for (size_t piece : pieces)
            EXPECT_EQ(sha1_hex(vector.input, piece), vector.digest) << vector.input.size() << " bytes in pieces of "
                                                                    << piece;
}

TEST(Digest, Sha1BlockFormsAgree) {
    std::string data;
    // The i / 7 term keeps the data from repeating every 256 bytes, that is every four blocks, so
    // blocks taken in the wrong order would change the result.
    for (int i = 0; i < 64 * 37; ++i)
        data += static_cast<char>((i * 131 + i / 7) & 0xFF);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data.data());
    // Both forms work on the state in place, so each needs its own array holding the same SHA-1
    // starting values. No padding is added: the outcome is a raw state after 37 blocks, not the
    // digest of data.
    uint32_t portable[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    sha1_blocks_portable(portable, bytes, 37);
    // The skip returns from the test, so the x86 form is not executed on a processor without its
    // instructions.
    if (!sha1_x86_available())
        GTEST_SKIP() << "no SHA instructions on this processor";
    uint32_t x86[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    sha1_blocks_x86(x86, bytes, 37);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(portable[i], x86[i]) << i;
}

TEST(Digest, Md5FinalWipesTheContext) {
    Md5_context context;
    md5_init(context);
    md5_update(context, "secret", 6);
    unsigned char digest[md5_digest_size];
    md5_final(digest, context);
    Md5_context zero;
    memset(&zero, 0, sizeof zero);
    // Compares the whole object, buffered input and any padding bytes included, so a wipe of
    // single fields may not be enough.
    EXPECT_EQ(memcmp(&context, &zero, sizeof context), 0);
}

TEST(Digest, Apr1MatchesKnownHashes) {
    EXPECT_STREQ(apr1_md5_crypt("myPassword", "$apr1$qHDFfhPC"), "$apr1$qHDFfhPC$nITSVHgYbDAK1Y0acGRnY0");
    // The salt stops at "$" and after 8 characters, with or without the prefix.
    EXPECT_STREQ(apr1_md5_crypt("myPassword", "qHDFfhPCxyz"), "$apr1$qHDFfhPC$nITSVHgYbDAK1Y0acGRnY0");
    EXPECT_STREQ(apr1_md5_crypt("myPassword", "$apr1$qHDFfhPC$whatever"), "$apr1$qHDFfhPC$nITSVHgYbDAK1Y0acGRnY0");
    const char* empty = apr1_md5_crypt("", "$apr1$salt");
    // Prefix, salt, "$" and the hash: 128 bits at six bits a character need 22 characters.
    EXPECT_EQ(strlen(empty), 6 + 4 + 1 + 22u);
    EXPECT_STREQ(apr1_md5_crypt("", empty), empty);
}

TEST(Digest, UuidTextPutsTheWordsInTheirPlaces) {
    Uuid uuid = {0x01234567, 0x89AB, 0x4CDE, 0x9F10, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66}};
    char text[37];
    uuid_text(uuid, text);
    EXPECT_STREQ(text, "01234567-89AB-4CDE-9F10-112233445566");
    for (int i = 0; i < 100; ++i) {
        uuid_text(zv_random_uuid(), text);
        ASSERT_EQ(strlen(text), 36u);
        // The third group starts at 8 + 1 + 4 + 1 = 14 and its first digit is the version; the
        // fourth starts at 19, where the variant bits 10 allow 8 to B. The length is asserted
        // first because strchr would also find a terminator.
        EXPECT_EQ(text[14], '4');
        EXPECT_NE(strchr("89AB", text[19]), nullptr);
    }
}
