// String::Chars: construction from text, the cached byte length, the cached
// key hash and flattening. String: construction, copies, the language record
// (its runs and the run rule every append uses), the rope-limit check and the
// integer texts.
#include "core/string.h"

#include <cstring>

#include "core/exception.h"
#include "core/hash.h"
#include "core/text_format.h"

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
    // A NUL inside the stated length would make the flat text shorter than
    // its cached length: the text ends there.
    length = length ? strnlen(text, length) : strlen(text);
    if (length == 0)
        return;
    // A prefix of longer text is copied, so that the body ends at its length.
    body_ = text[length] ? safe_strdup(text, length) : text;
    length_ = length;
}

size_t String::Chars::measure() const {
    if (!body_)
        return 0;
    if (CORD_is_node(body_))
        return CORD_len(body_);
    if (length_ == 0)
        length_ = strlen(body_);
    return length_;
}

uint32_t String::Chars::compute_hash() const {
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

String::Chars String::Chars::from_int(int n) {
    char buffer[24];
    size_t count = format_decimal(n, buffer);
    return with_length(safe_strdup(buffer, count), count);
}

// ---------------------------------------------------------------------------
// String

namespace {

// Marks a rope shared by a second owner, so that neither extends it in place.
void protect(CORD rope) { CORD_protect(rope); }

}  // namespace

String::String(const char* text, Language language) : body_(text, 0) {
    if (!body_.is_empty())
        langs_ = Langs(language);
}

String::String(const char* text, size_t length, Language language) : body_(text, length) {
    if (!body_.is_empty())
        langs_ = Langs(language);
}

String::String(const Chars& chars, Language language) : body_(chars) {
    if (body_.is_empty())
        return;
    protect(body_.body());
    langs_ = Langs(language);
}

String::String(const String& other) : ZV_Allocated(), body_(other.body_), langs_(other.langs_) {
    protect(body_.body());
    if (langs_.is_rope())
        protect(langs_.rope());
}

String& String::operator=(const String& other) {
    if (this == &other)
        return *this;
    body_ = other.body_;
    langs_ = other.langs_;
    protect(body_.body());
    if (langs_.is_rope())
        protect(langs_.rope());
    return *this;
}

int String::Langs::for_each_run(size_t length, CORD_block_iter_fn fn, void* data) const {
    if (is_empty() || length == 0)
        return 0;
    if (!is_rope())
        return fn(static_cast<char>(letter()), length, data);
    return CORD_block_iter(rope(), 0, fn, data);
}

void String::add_run(Language letter, size_t count, size_t before_length) {
    if (langs_.is_rope()) {
        langs_ = Langs(CORD_cat_protecting(langs_.rope(), CORD_repeat_char(letter, count)));
        return;
    }
    Language old = langs_.letter();
    if (old == 0) {
        langs_ = Langs(letter);
        return;
    }
    if (old == letter)
        return;
    langs_ = Langs(CORD_cat_protecting(CORD_repeat_char(old, before_length), CORD_repeat_char(letter, count)));
}

void String::add_langs(const Langs& langs, size_t count, size_t before_length) {
    if (langs.is_empty())
        return;
    if (langs_.is_empty()) {
        // The record becomes shared: protect it against this string's
        // later appends.
        langs_ = langs;
        if (langs_.is_rope())
            protect(langs_.rope());
        return;
    }
    if (!langs.is_rope()) {
        add_run(langs.letter(), count, before_length);
        return;
    }
    CORD own = langs_.is_rope() ? langs_.rope() : CORD_repeat_char(langs_.letter(), before_length);
    // The appended rope becomes a child here; protecting it keeps its owner
    // from extending it in place should that owner be appended to again.
    protect(langs.rope());
    langs_ = Langs(CORD_cat_protecting(own, langs.rope()));
}

void String::link_text(const char* text, size_t length) {
    if (body_.is_empty()) {
        body_.body_ = text;
        body_.length_ = length;
        return;
    }
    body_.body_ = CORD_cat_char_star_in_place(body_.body_, text, length);
    body_.length_ = 0;
}

void String::link_rope(CORD rope, size_t length) {
    // The rope stays its owner's too: protected, whether it becomes the
    // whole body here or a child.
    protect(rope);
    if (body_.is_empty()) {
        body_.body_ = rope;
        body_.length_ = CORD_is_flat(rope) ? length : 0;
        return;
    }
    body_.body_ = CORD_is_flat(rope) ? CORD_cat_char_star_in_place(body_.body_, rope, length)
                                     : CORD_cat_protecting(body_.body_, rope);
    body_.length_ = 0;
}

void String::throw_too_long(size_t count) const {
    size_t length = byte_length();
    throw Exception("zorvel.runtime", nullptr, "string too long: appending %zu bytes to %zu bytes exceeds %zu bytes",
                    count, length, static_cast<size_t>(CORD_MAX_LEN));
}

size_t format_decimal(long long n, char* buffer) {
    // Digits are made from the end of a scratch buffer, then moved once.
    char digits[24];
    char* end = digits + sizeof digits;
    char* start = end;
    // Through unsigned, so that the most negative number has a magnitude.
    unsigned long long magnitude = n < 0 ? 0ull - (unsigned long long)n : (unsigned long long)n;
    do {
        *--start = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (n < 0)
        *--start = '-';
    size_t length = static_cast<size_t>(end - start);
    memcpy(buffer, start, length);
    buffer[length] = 0;
    return length;
}

String& String::from_int(int n, const char* format) {
    char buffer[40];
    if (format[0] == '%' && format[1] == 'd' && format[2] == 0) {
        // Written straight into the String's text: no copy, no length check.
        char* text = safe_malloc_text(12);  // "-2147483648" and its NUL
        size_t length = format_decimal(n, buffer);
        memcpy(text, buffer, length + 1);
        return *new String(String::Chars::with_length(text, length), L_CLEAN);
    }
    int count = zv_snprintf(buffer, sizeof buffer, format, n);
    if (count <= 0)
        return *new String();
    return *new String(safe_strdup(buffer, count), count, L_CLEAN);
}

// ---------------------------------------------------------------------------
// Interned names

const String::Chars& interned_name(const String::Chars& name) {
    // Static storage, which the collector scans: the table and the names in
    // it stay for the process.
    static HashString<const String::Chars*>* names = new HashString<const String::Chars*>();
    if (name.is_empty())
        return name;
    if (const String::Chars* known = names->get(name))
        return *known;
    String::Chars* own = new (safe_malloc(sizeof(String::Chars))) String::Chars(name);
    CORD_protect(own->body());
    own->hash();
    own->length();
    names->put(*own, own);
    return *own;
}
