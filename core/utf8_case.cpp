// In-place case change of UTF-8 text through a sorted code-point pair table.
#include "core/utf8.h"

#include <cstring>

#include "core/exception.h"

uint32_t utf8_case_pair_lookup(uint32_t code_point, const Case_pair* pairs, size_t pair_count) {
    size_t low = 0;
    size_t high = pair_count;
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        if (pairs[middle].from == code_point)
            return pairs[middle].to;
        if (pairs[middle].from < code_point)
            low = middle + 1;
        else
            high = middle;
    }
    return code_point;
}

namespace {

[[noreturn]] void fail_length_changed() {
    throw Exception(nullptr, nullptr, "change_case_UTF8 error: end pointers do not match");
}

}  // namespace

// The input cursor reads a character, the output cursor writes its new form
// into the bytes already read. With the tables' equal-length pairs the two
// cursors stay together; a shorter result leaves them apart, which the end
// test reports. A result longer than the bytes read would overwrite unread
// input, so it is refused at once with the same error.
void change_case_UTF8(char* text, size_t length, const Case_pair* pairs, size_t pair_count) {
    char* input = text;
    char* output = text;
    char* const end = text + length;
    while (output < end && input < end) {
        unsigned char first = static_cast<unsigned char>(*input);
        size_t char_length = utf8_char_length(first);
        if (char_length > static_cast<size_t>(end - input))
            break;
        uint32_t code_point = utf8_decode_unchecked(reinterpret_cast<const unsigned char*>(input), char_length);
        if (code_point > 0xFFFF)
            throw Exception(nullptr, nullptr, "change_case_UTF8 error: too big tmpVal(0x%08X)", code_point);
        uint32_t changed = utf8_case_pair_lookup(code_point, pairs, pair_count);
        char* after_input = input + char_length;
        bool nul_byte = char_length == 1 && first == 0;
        if (changed == code_point && !nul_byte) {
            // Unchanged: its own bytes, so a malformed sequence never grows.
            memmove(output, input, char_length);
            output += char_length;
        } else {
            if (utf8_encoded_length(changed) > static_cast<size_t>(after_input - output))
                fail_length_changed();
            output = utf8_encode(output, changed);
        }
        input = after_input;
    }
    if (output != input)
        fail_length_changed();
}
