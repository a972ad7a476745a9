// Decoding of percent escapes in form fields, query strings, cookie values
// and script text: "%XX" bytes, "%uXXXX" code points (UTF-16 surrogate pairs
// of two such escapes joined into one character), and in JavaScript mode the
// same escapes opened by a backslash.
#ifndef ZORVEL_CORE_URL_UNESCAPE_H
#define ZORVEL_CORE_URL_UNESCAPE_H

#include <cstddef>

class Charset;

// A new NUL-terminated text (length + 1 bytes) decoded from [text, text +
// length), left to right:
//   * '%' (in JavaScript mode also '\') opens an escape; outside JavaScript
//     mode '+' becomes a space; every other byte is copied;
//   * after the opener, 'u' starts a "%u" escape when a charset is given, a
//     hexadecimal digit a two-digit escape, and any other byte is copied
//     with the opener dropped ("%z" gives "z");
//   * two hexadecimal digits give that byte ("%00" a NUL byte); four after
//     "%u" give a code point stored through charset->store_code_point, "?"
//     when the charset lacks it; a high surrogate followed at once by a
//     low-surrogate escape gives the character of the pair, a lone surrogate
//     gives "?";
//   * a byte that breaks an escape after its first digit is dropped with it,
//     an opener starts a new escape, and an escape unfinished at the end is
//     dropped.
// Hexadecimal digits may be upper or lower case. *result_length, when given,
// receives the length of the result (which may hold NUL bytes).
char* unescape_chars(const char* text, size_t length, const Charset* charset, bool js_mode,
                     size_t* result_length = nullptr);

#endif
