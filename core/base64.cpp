// Base64 encoding and decoding. The encoder works in groups of three bytes with
// a carry between steps; the decoder accumulates six bits a character.
#include "core/base64.h"

#include "core/memory.h"

namespace {

const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

const int groups_per_line = 19;  // 76 characters
// Lies outside 0 to 63, so it cannot be taken for a value; 0 would not do, since "A" and "=" both
// give it.
const int not_in_alphabet = -1;

// Writes the four characters of three bytes.
char* write_group(char* out, unsigned char b0, unsigned char b1, unsigned char b2) {
    *out++ = alphabet[b0 >> 2];
    *out++ = alphabet[((b0 & 0x03) << 4) | (b1 >> 4)];
    *out++ = alphabet[((b1 & 0x0f) << 2) | (b2 >> 6)];
    *out++ = alphabet[b2 & 0x3f];
    return out;
}

// The counter belongs to the caller and survives between steps, so line feeds fall in the same
// places however the input is cut into chunks.
char* end_group(char* out, int* groups_on_line) {
    if (++*groups_on_line < groups_per_line)
        return out;
    *groups_on_line = 0;
    *out++ = '\n';
    return out;
}

// The six-bit value of a character, "=" counting as 0.
int value_of(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    if (c == '=')
        return 0;
    return not_in_alphabet;
}

bool in_alphabet(char c) { return value_of(static_cast<unsigned char>(c)) != not_in_alphabet; }

// How many of the last two alphabet characters of text are "=".
size_t count_final_padding(const char* text, size_t length) {
    size_t seen = 0;
    size_t padding = 0;
    // Walks back from the end, passing over line feeds and other skipped characters: "TWE=" plus a
    // line feed counts "=", then stops at "E" with 1.
    for (size_t i = length; i > 0 && seen < 2; i--) {
        char c = text[i - 1];
        if (!in_alphabet(c))
            continue;
        seen++;
        if (c == '=')
            padding++;
    }
    return padding;
}

}  // namespace

size_t zv_base64_encoded_size(size_t length) {
    // An upper bound. The final 5 covers a padded group and the NUL: 57 bytes give 76 + 1 + 5 =
    // 82, of which 78 are used.
    size_t group_characters = 4 * (length / 3);
    return group_characters + (group_characters + 4) / 76 + 5;
}

size_t zv_base64_encode_step(const char* chunk, size_t length, char* output, int* groups_on_line,
                             Base64_encode_carry* carry) {
    // Unsigned bytes keep the shifts in write_group from giving negative indexes into the
    // alphabet.
    const unsigned char* in = reinterpret_cast<const unsigned char*>(chunk);
    const unsigned char* end = in + length;
    char* out = output;
    // Runs while carry and chunk together fill a group. With 2 bytes carried and 5 new ones, two
    // groups are written and one byte is left over.
    while (carry->count + (end - in) >= 3) {
        unsigned char group[3];
        int taken = 0;
        for (; taken < carry->count; taken++)
            group[taken] = carry->bytes[taken];
        for (; taken < 3; taken++)
            group[taken] = *in++;
        // The carried bytes are now in the group; without this reset the next round would encode
        // them again.
        carry->count = 0;
        out = write_group(out, group[0], group[1], group[2]);
        out = end_group(out, groups_on_line);
    }
    // At most two bytes remain in total here, so they fit the carry, even when a short chunk adds
    // to a byte carried earlier.
    while (in < end)
        carry->bytes[carry->count++] = *in++;
    return static_cast<size_t>(out - output);
}

size_t zv_base64_encode_close(char* output, int* groups_on_line, Base64_encode_carry* carry) {
    char* out = output;
    if (carry->count > 0) {
        // Missing bytes are encoded as zeros and their characters then overwritten: the single
        // byte "M" gives "TQAA", then "TQ==".
        unsigned char second = carry->count == 2 ? carry->bytes[1] : 0;
        out = write_group(out, carry->bytes[0], second, 0);
        out[-1] = '=';
        if (carry->count == 1)
            out[-2] = '=';
    }
    // The padded group ends the text: no line feed follows it. The state is
    // left ready for a new text.
    *groups_on_line = 0;
    carry->count = 0;
    *out = 0;
    return static_cast<size_t>(out - output);
}

char* zv_base64_encode(const char* buffer, size_t length) {
    char* result = safe_malloc_text(zv_base64_encoded_size(length));
    int groups_on_line = 0;
    Base64_encode_carry carry = {};
    size_t written = zv_base64_encode_step(buffer, length, result, &groups_on_line, &carry);
    zv_base64_encode_close(result + written, &groups_on_line, &carry);
    return result;
}

size_t zv_base64_decode_step(const char* text, size_t length, char* output, Base64_decode_carry* carry) {
    char* out = output;
    for (size_t i = 0; i < length; i++) {
        int value = value_of(static_cast<unsigned char>(text[i]));
        if (value == not_in_alphabet)
            continue;
        // Four characters fill 24 bits, first character highest: "TWFu" has the values 19, 22, 5
        // and 46, which make 0x4D616E, "Man".
        carry->bits = (carry->bits << 6) | static_cast<unsigned>(value);
        if (++carry->count < 4)
            continue;
        *out++ = static_cast<char>(carry->bits >> 16);
        *out++ = static_cast<char>(carry->bits >> 8);
        *out++ = static_cast<char>(carry->bits);
        carry->bits = 0;
        carry->count = 0;
    }
    return static_cast<size_t>(out - output);
}

size_t zv_base64_decode(const char* text, size_t length, char** result) {
    char* decoded = safe_malloc_text(length + 1);
    Base64_decode_carry carry = {};
    size_t decoded_length = zv_base64_decode_step(text, length, decoded, &carry);
    // The step decodes "=" as zero bits and leaves the extra bytes in: "TWE=" gives three bytes,
    // and one is taken off here.
    size_t padding = count_final_padding(text, length);
    // The comparison keeps the unsigned subtraction from wrapping when the text is just "=" and
    // nothing was decoded.
    decoded_length = padding < decoded_length ? decoded_length - padding : 0;
    decoded[decoded_length] = 0;
    *result = decoded;
    return decoded_length;
}
