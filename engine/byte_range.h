// The answer to an HTTP Range request header for a file of a known size:
// the whole file, one part of it (206), or a status with no body: 501 for
// more than one range, 416 for a range that cannot be met, 204 for an empty
// part. Sizes and positions are 64-bit, and a range is clipped to the file
// or refused, so an answer never names bytes outside the file.
#ifndef ZORVEL_ENGINE_BYTE_RANGE_H
#define ZORVEL_ENGINE_BYTE_RANGE_H

#include <cstdint>

struct Byte_range {
    enum Kind { WHOLE, PARTIAL, NO_CONTENT, NOT_SATISFIABLE, NOT_IMPLEMENTED };
    Kind kind;
    // The bytes to send: first byte, count, last byte (WHOLE and PARTIAL).
    uint64_t offset;
    uint64_t length;
    uint64_t last;

    // The "status" header text of a range answer, null for WHOLE.
    const char* status() const;
};

// The header's text after an optional "bytes=" is read as ranges, each an
// optional decimal start, "-", an optional decimal end and an optional ",".
// Reading stops at the first character that does not fit; what was read
// before counts. A null or empty header, or no range read, is the whole
// file. Of one range:
//   neither start nor end       416
//   start beyond the size       416
//   end before start            416
//   end beyond the file         clipped to the last byte
//   suffix (-N) beyond the file the whole file as the part
//   nothing left to send        204 (a start at the size, a suffix of 0)
Byte_range answer_byte_range(const char* header, uint64_t size);

#endif
