// The serialised form of a String, as cache files and hash files store it:
// after the caller's prolog, the body's length (8 bytes), its bytes and a 0
// byte, then the number of language runs (8 bytes) and the runs, each a
// letter and an 8-byte length. Little-endian, no alignment. The reader
// accepts only what a correct writer makes, so a damaged file reads as "not
// readable" and nothing else.
#include "core/string.h"

#include <cstring>

namespace {

const size_t length_size = 8;
const size_t run_size = 1 + length_size;

void write_length(char* at, uint64_t value) {
    for (size_t i = 0; i < length_size; i++)
        at[i] = static_cast<char>(value >> (8 * i));
}

uint64_t read_length(const char* at) {
    uint64_t value = 0;
    for (size_t i = 0; i < length_size; i++)
        value |= static_cast<uint64_t>(static_cast<unsigned char>(at[i])) << (8 * i);
    return value;
}

int count_run(char, size_t, void* data) {
    ++*static_cast<size_t*>(data);
    return 0;
}

int write_run(char letter, size_t count, void* data) {
    char*& at = *static_cast<char**>(data);
    at[0] = letter;
    write_length(at + 1, count);
    at += run_size;
    return 0;
}

}  // namespace

String::Serialized String::serialize(size_t prolog_size) const {
    size_t length = byte_length();
    size_t runs = 0;
    langs_.for_each_run(length, count_run, &runs);

    size_t size = prolog_size + length_size + length + 1 + length_size + run_size * runs;
    char* data = safe_malloc_text(size);
    memset(data, 0, prolog_size);
    char* at = data + prolog_size;
    write_length(at, length);
    at += length_size;
    CORD_fill_buf(body(), 0, length, at);
    at += length;
    *at++ = 0;
    write_length(at, runs);
    at += length_size;
    langs_.for_each_run(length, write_run, &at);
    return Serialized{data, size};
}

bool String::deserialize(const char* buffer, size_t size, size_t prolog_size) {
    if (!is_empty() || !langs_.is_empty() || !buffer)
        return false;
    if (size <= prolog_size || size - prolog_size < length_size)
        return false;
    const char* at = buffer + prolog_size;
    size_t rest = size - prolog_size - length_size;
    uint64_t length = read_length(at);
    at += length_size;

    // The text and its 0 byte; no NUL inside, as no body holds one.
    if (length >= rest || at[length] != 0 || memchr(at, 0, length))
        return false;
    if (length)
        body_ = Chars::with_length(at, length);
    at += length + 1;
    rest -= length + 1;

    if (rest < length_size)
        return false;
    uint64_t runs = read_length(at);
    at += length_size;
    rest -= length_size;
    // Exactly the runs follow, nothing more; a text has at least one.
    if (rest % run_size != 0 || rest / run_size != runs)
        return false;
    if (runs == 0)
        return length == 0;

    size_t covered = 0;
    for (uint64_t i = 0; i < runs; i++, at += run_size) {
        unsigned char letter = static_cast<unsigned char>(at[0]);
        uint64_t count = read_length(at + 1);
        if (!is_stored_language(letter) || count == 0 || count > length - covered)
            return false;
        add_run(Language(letter), count, covered);
        covered += count;
    }
    return covered == length;
}
