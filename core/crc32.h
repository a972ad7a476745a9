// CRC-32 of ISO-HDLC (the one of zip, PNG and Ethernet): reflected polynomial
// 0xEDB88320, start value 0xFFFFFFFF, result complemented. The table is built
// once per process, on first use.
#ifndef ZORVEL_CORE_CRC32_H
#define ZORVEL_CORE_CRC32_H

#include <cstddef>
#include <cstdint>

// The CRC-32 of length bytes; the empty input gives 0.
uint32_t zv_crc32(const char* buffer, size_t length);

// The CRC-32 of the bytes that gave crc followed by these bytes, for data read
// in chunks: start with 0, pass each result on. zv_crc32_continue(0, b, n) is
// zv_crc32(b, n).
uint32_t zv_crc32_continue(uint32_t crc, const char* buffer, size_t length);

#endif
