// Base64 with the standard alphabet (A-Z, a-z, 0-9, "+", "/", padding "="),
// in one call or in steps for data that arrives in chunks (files are encoded
// 4096 bytes at a time). Encoded lines hold 76 characters, each followed by a
// line feed; decoding skips every character outside the alphabet.
#ifndef ZORVEL_CORE_BASE64_H
#define ZORVEL_CORE_BASE64_H

#include <cstddef>

// Bytes an encoder needs for length input bytes, the NUL included.
size_t zv_base64_encoded_size(size_t length);

// The encoding of length bytes as new NUL-terminated text in collected memory.
char* zv_base64_encode(const char* buffer, size_t length);

// The input bytes an encoding step could not yet turn into a group of four
// characters. Starts zeroed.
struct Base64_encode_carry {
    unsigned char bytes[2];
    int count;
};

// Encodes the carried bytes and chunk into output, carrying the last one or two
// bytes that do not fill a group; groups_on_line counts the groups written on
// the current line (starts at 0) and a line feed follows every 19th group.
// Returns the count of characters written (no NUL); at most
// zv_base64_encoded_size(length + 2) bytes.
size_t zv_base64_encode_step(const char* chunk, size_t length, char* output, int* groups_on_line,
                             Base64_encode_carry* carry);

// Writes the carried bytes as a padded group (no line feed after it), then a
// NUL; at most 5 bytes. Leaves the counter and carry zeroed. Returns the count
// of characters written before the NUL.
size_t zv_base64_encode_close(char* output, int* groups_on_line, Base64_encode_carry* carry);

// Decodes length characters of text (never reading further) into a new buffer
// of length + 1 bytes, NUL-terminated, stored in *result. Characters outside the
// alphabet are skipped, "=" counts as 0, each four characters give three bytes
// and an unfinished last group gives nothing; then each "=" among the last two
// alphabet characters takes one byte off the end. Returns the decoded length.
size_t zv_base64_decode(const char* text, size_t length, char** result);

// The bits of an unfinished group of characters. Starts zeroed.
struct Base64_decode_carry {
    unsigned bits;
    int count;
};

// Decodes text into output, three bytes for every group of four alphabet
// characters, carrying the characters of an unfinished group. Returns the count
// of bytes written: at most 3 * ((length + 3) / 4).
size_t zv_base64_decode_step(const char* text, size_t length, char* output, Base64_decode_carry* carry);

#endif
