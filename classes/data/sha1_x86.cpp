// SHA-1 blocks with the x86 SHA extensions, which do four rounds an
// instruction; sha1.cpp uses this when the processor has them. The message
// schedule runs four words at a time in MSG0-MSG3, and the E words of two
// round groups alternate in E0 and E1.
#include "classes/data/sha1_x86.h"

#if defined(__x86_64__)

#include <cpuid.h>
#include <immintrin.h>

namespace {

#define SHA1_LOAD(msg, offset) \
    msg = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + (offset))), byte_order)

// A group of four rounds after the first: the next E word, the rounds, and
// the parts of the schedule this group feeds (which ones the group number
// k decides, a constant after inlining).
#define SHA1_GROUP(k, e_next, e_other, msg, msg_after, msg_third, msg_fourth, function) \
    e_next = _mm_sha1nexte_epu32(e_next, msg);                                           \
    e_other = abcd;                                                                      \
    if ((k) >= 3 && (k) <= 18)                                                           \
        msg_after = _mm_sha1msg2_epu32(msg_after, msg);                                  \
    abcd = _mm_sha1rnds4_epu32(abcd, e_next, function);                                  \
    if ((k) <= 16)                                                                       \
        msg_fourth = _mm_sha1msg1_epu32(msg_fourth, msg);                                \
    if ((k) >= 2 && (k) <= 17)                                                           \
        msg_third = _mm_xor_si128(msg_third, msg);

}  // namespace

__attribute__((target("sha,sse4.1"))) void sha1_blocks_x86(uint32_t hash[5], const unsigned char* data,
                                                         size_t blocks) {
    const __m128i byte_order = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(hash)), 0x1B);
    __m128i e0 = _mm_set_epi32(static_cast<int>(hash[4]), 0, 0, 0);
    __m128i e1, msg0, msg1, msg2, msg3;
    for (; blocks > 0; --blocks, data += 64) {
        const __m128i abcd_saved = abcd;
        const __m128i e0_saved = e0;

        SHA1_LOAD(msg0, 0);
        e0 = _mm_add_epi32(e0, msg0);
        e1 = abcd;
        abcd = _mm_sha1rnds4_epu32(abcd, e0, 0);

        SHA1_LOAD(msg1, 16);
        SHA1_GROUP(1, e1, e0, msg1, msg2, msg3, msg0, 0)
        SHA1_LOAD(msg2, 32);
        SHA1_GROUP(2, e0, e1, msg2, msg3, msg0, msg1, 0)
        SHA1_LOAD(msg3, 48);
        SHA1_GROUP(3, e1, e0, msg3, msg0, msg1, msg2, 0)
        SHA1_GROUP(4, e0, e1, msg0, msg1, msg2, msg3, 0)
        SHA1_GROUP(5, e1, e0, msg1, msg2, msg3, msg0, 1)
        SHA1_GROUP(6, e0, e1, msg2, msg3, msg0, msg1, 1)
        SHA1_GROUP(7, e1, e0, msg3, msg0, msg1, msg2, 1)
        SHA1_GROUP(8, e0, e1, msg0, msg1, msg2, msg3, 1)
        SHA1_GROUP(9, e1, e0, msg1, msg2, msg3, msg0, 1)
        SHA1_GROUP(10, e0, e1, msg2, msg3, msg0, msg1, 2)
        SHA1_GROUP(11, e1, e0, msg3, msg0, msg1, msg2, 2)
        SHA1_GROUP(12, e0, e1, msg0, msg1, msg2, msg3, 2)
        SHA1_GROUP(13, e1, e0, msg1, msg2, msg3, msg0, 2)
        SHA1_GROUP(14, e0, e1, msg2, msg3, msg0, msg1, 2)
        SHA1_GROUP(15, e1, e0, msg3, msg0, msg1, msg2, 3)
        SHA1_GROUP(16, e0, e1, msg0, msg1, msg2, msg3, 3)
        SHA1_GROUP(17, e1, e0, msg1, msg2, msg3, msg0, 3)
        SHA1_GROUP(18, e0, e1, msg2, msg3, msg0, msg1, 3)
        SHA1_GROUP(19, e1, e0, msg3, msg0, msg1, msg2, 3)

        e0 = _mm_sha1nexte_epu32(e0, e0_saved);
        abcd = _mm_add_epi32(abcd, abcd_saved);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(hash), _mm_shuffle_epi32(abcd, 0x1B));
    hash[4] = static_cast<uint32_t>(_mm_extract_epi32(e0, 3));
}

// Asked of cpuid itself: clang's __builtin_cpu_supports knows no "sha".
bool sha1_x86_available() {
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || !(ecx & bit_SSE4_1))
        return false;
    return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) && (ebx & bit_SHA);
}

#else

void sha1_blocks_x86(uint32_t*, const unsigned char*, size_t) {}

bool sha1_x86_available() { return false; }

#endif
