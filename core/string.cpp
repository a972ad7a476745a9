// String::Chars: construction from text, the cached byte length, the cached
// key hash and flattening.
#include "core/string.h"

#include <cstring>

namespace {

// One step of the key hash. Each byte is taken as a signed 8-bit value, so
// bytes from 0x80 up subtract; the top four bits are folded back in.
inline uint32_t hash_step(uint32_t hash, char c) {
    hash = (hash << 4) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    uint32_t top = hash & 0xF0000000u;
    if (top)
        hash = hash ^ top ^ (top >> 24);
    return hash;
}

inline uint32_t hash_text(uint32_t hash, const char* text) {
    for (; *text; text++)
        hash = hash_step(hash, *text);
    return hash;
}

// Rope walkers: flat leaves come whole, computed leaves a character at a time
// (those may compute NUL, which is hashed like any byte).
int hash_character(char c, void* hash) {
    uint32_t& h = *static_cast<uint32_t*>(hash);
    h = hash_step(h, c);
    return 0;
}

int hash_piece(const char* text, void* hash) {
    uint32_t& h = *static_cast<uint32_t*>(hash);
    h = hash_text(h, text);
    return 0;
}

}  // namespace

String::Chars::Chars(const char* text, size_t length) : body_(nullptr), hash_(0), length_(0) {
    if (!text)
        return;
    if (length == 0)
        length = strlen(text);
    if (length == 0)
        return;
    body_ = text;
    length_ = length;
}

size_t String::Chars::length() const {
    if (!body_)
        return 0;
    if (CORD_is_node(body_))
        return CORD_len(body_);
    if (length_ == 0)
        length_ = strlen(body_);
    return length_;
}

uint32_t String::Chars::hash() const {
    if (hash_ || !body_)
        return hash_;
    uint32_t hash = 0;
    if (CORD_is_flat(body_))
        hash = hash_text(hash, body_);
    else
        CORD_iter5(body_, 0, hash_character, hash_piece, &hash);
    hash_ = hash;
    return hash_;
}

const char* String::Chars::flatten() {
    if (!CORD_is_node(body_))
        return CORD_to_const_char_star(body_, length_);
    size_t length = CORD_len(body_);
    char* flat = CORD_to_char_star(body_, length);
    // A computed NUL inside the text would make the copy read shorter (or,
    // at the start, as a node): such a body stays the rope it was.
    if (strlen(flat) != length)
        return flat;
    body_ = flat;
    length_ = length;
    return flat;
}
