// Substrings of a String by bytes: the body and the language rope are cut
// over the same range, short stretches copied and long ones shared.
#include "core/string.h"

#include <algorithm>

String::Langs String::langs_of(size_t begin, size_t end) const {
    if (!langs_.is_rope())
        return langs_;
    CORD rope = CORD_substr(langs_.rope(), begin, end - begin, byte_length());
    // May be a piece of this string's rope, now the whole record of another.
    CORD_protect(rope);
    return Langs(rope);
}

String& String::cut(size_t begin, size_t end) const {
    CORD body = CORD_substr(this->body(), begin, end - begin, byte_length());
    CORD_protect(body);
    auto* result = new String();
    result->body_ = Chars::with_length(body, end - begin);
    result->langs_ = langs_of(begin, end);
    return *result;
}

String& String::mid(size_t begin, size_t end) const {
    size_t length = byte_length();
    size_t first = std::min(begin, length);
    size_t last = std::min(length, std::max(end, first));
    if (first == last)
        return *new String();
    return cut(first, last);
}
