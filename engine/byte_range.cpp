// Reading an HTTP Range header and deciding what part of a file it asks for.
#include "engine/byte_range.h"

#include <cstring>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A run of decimal digits at text; a value too large for 64 bits becomes
// the largest one, which lies beyond every file.
uint64_t read_number(const char*& text) {
    uint64_t value = 0;
    for (; is_digit(*text); ++text) {
        uint64_t digit = static_cast<uint64_t>(*text - '0');
        // The limit is tested before multiplying, because value * 10 + digit fits in 64 bits
        // exactly when value is at most (UINT64_MAX - digit) / 10. Once the value has become
        // UINT64_MAX, each further digit fails the same test and keeps it there.
        value = value > (UINT64_MAX - digit) / 10 ? UINT64_MAX : value * 10 + digit;
    }
    return value;
}

struct Range_text {
    bool has_start;
    uint64_t start;
    bool has_end;
    uint64_t end;
};

Byte_range answer(Byte_range::Kind kind, uint64_t offset = 0, uint64_t length = 0) {
    // With bytes to send, offset 90 and length 10 give last 99. A length of 0 takes offset as
    // last, since offset 0 would otherwise wrap round; only length tells an empty answer from one
    // byte.
    return Byte_range{kind, offset, length, length ? offset + length - 1 : offset};
}

Byte_range answer_one(const Range_text& range, uint64_t size) {
    if (!range.has_start && !range.has_end)
        return answer(Byte_range::NOT_SATISFIABLE);
    if (!range.has_start) {
        // For a suffix, end holds the count of bytes wanted from the tail. With size 100, "-30"
        // gives length 30 at offset 70, and "-500" is cut to length 100 at offset 0.
        uint64_t length = range.end < size ? range.end : size;
        if (length == 0)
            return answer(Byte_range::NO_CONTENT);
        return answer(Byte_range::PARTIAL, size - length, length);
    }
    if (range.start > size || (range.has_end && range.end < range.start))
        return answer(Byte_range::NOT_SATISFIABLE);
    // A start equal to the size got past the test above. This also catches size 0, so size - 1
    // below cannot wrap.
    if (range.start == size)
        return answer(Byte_range::NO_CONTENT);
    // With size 100, "90-200" ends at 99 and has length 10.
    uint64_t last = range.has_end && range.end < size - 1 ? range.end : size - 1;
    return answer(Byte_range::PARTIAL, range.start, last - range.start + 1);
}

}  // namespace

const char* Byte_range::status() const {
    switch (kind) {
    case PARTIAL:
        return "206 Partial Content";
    case NO_CONTENT:
        return "204 No Content";
    case NOT_SATISFIABLE:
        return "416 Requested Range Not Satisfiable";
    case NOT_IMPLEMENTED:
        return "501 Not Implemented";
    case WHOLE:
        break;
    }
    return nullptr;
}

Byte_range answer_byte_range(const char* header, uint64_t size) {
    Byte_range whole = answer(Byte_range::WHOLE, 0, size);
    if (!header || !*header)
        return whole;
    const char* text = header;
    if (strncmp(text, "bytes=", 6) == 0)
        text += 6;
    Range_text first{};
    int count = 0;
    while (is_digit(*text) || *text == '-') {
        Range_text range{};
        if (is_digit(*text)) {
            range.has_start = true;
            range.start = read_number(text);
            // A number without "-" leaves before it is counted, so "5" alone yields the whole file
            // and "0-5,7" yields just 0-5.
            if (*text != '-')
                break;
        }
        ++text;  // the "-"
        if (is_digit(*text)) {
            range.has_end = true;
            range.end = read_number(text);
        }
        // Keeping the first range is enough, as a higher count is answered without looking at
        // positions.
        if (count++ == 0)
            first = range;
        if (*text == ',')
            ++text;
    }
    if (count == 0)
        return whole;
    if (count > 1)
        return answer(Byte_range::NOT_IMPLEMENTED);
    return answer_one(first, size);
}
