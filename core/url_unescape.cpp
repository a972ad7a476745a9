// The percent-escape decoder: a four-state walk over the text.
#include "core/url_unescape.h"

#include <cstdint>

#include "core/charset.h"
#include "core/hex_digit.h"
#include "core/memory.h"

namespace {

// Decodes percent escapes in one pass, with the current state deciding what each byte means. The
// main loop looks for an opener before it consults the state, then copies the byte, gathers
// hexadecimal digits or ends the escape. Four-digit escapes go through the charset, and a high
// surrogate makes the loop look ahead for its partner and consume both together.
enum class Unescape_state { plain, after_opener, byte_escape, unicode_escape };


bool is_opener(char c, bool js_mode) { return c == '%' || (js_mode && c == '\\'); }
bool is_high_surrogate(uint32_t code_point) { return code_point >= 0xD800 && code_point <= 0xDBFF; }
bool is_low_surrogate(uint32_t code_point) { return code_point >= 0xDC00 && code_point <= 0xDFFF; }

// The low surrogate of a complete "%uXXXX" escape at [at, end), or 0.
uint32_t low_surrogate_escape_at(const char* at, const char* end, bool js_mode) {
    // Six bytes are the opener, 'u' and four digits; testing the length first keeps the reads
    // below inside the text. In JavaScript mode the two halves of a pair may use different
    // openers.
    if (end - at < 6 || !is_opener(at[0], js_mode) || at[1] != 'u')
        return 0;
    uint32_t value = 0;
    for (int i = 2; i < 6; i++) {
        int digit = hex_digit_value(static_cast<unsigned char>(at[i]));
        if (digit < 0)
            return 0;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return is_low_surrogate(value) ? value : 0;
}

}  // namespace

char* unescape_chars(const char* text, size_t length, const Charset* charset, bool js_mode, size_t* result_length) {
    // The extra byte holds the closing NUL. The size relies on no escape storing more bytes than
    // it took up in the text, so store_code_point may write at most six for a single "%uXXXX".
    char* result = safe_malloc_text(length + 1);
    char* output = result;
    const char* end = text + length;
    Unescape_state state = Unescape_state::plain;
    uint32_t value = 0;
    int digits = 0;
    for (const char* at = text; at < end; at++) {
        char c = *at;
        // Tested ahead of the state, so an opener abandons a half-read escape: "%4%41" gives "A",
        // and "%%" never yields a percent sign.
        if (is_opener(c, js_mode)) {
            state = Unescape_state::after_opener;
            continue;
        }
        int digit = hex_digit_value(static_cast<unsigned char>(c));
        switch (state) {
        case Unescape_state::plain:
            *output++ = !js_mode && c == '+' ? ' ' : c;
            break;
        case Unescape_state::after_opener:
            // Without a charset 'u' is no hexadecimal digit either, so "%u0041" comes out as
            // "u0041".
            if (charset && c == 'u') {
                state = Unescape_state::unicode_escape;
                value = 0;
                digits = 0;
            } else if (digit >= 0) {
                state = Unescape_state::byte_escape;
                value = static_cast<uint32_t>(digit);
            } else {
                *output++ = c;
                state = Unescape_state::plain;
            }
            break;
        case Unescape_state::byte_escape:
            if (digit >= 0)
                *output++ = static_cast<char>(value * 16 + static_cast<uint32_t>(digit));
            state = Unescape_state::plain;
            break;
        case Unescape_state::unicode_escape:
            if (digit < 0) {
                state = Unescape_state::plain;
                break;
            }
            value = value * 16 + static_cast<uint32_t>(digit);
            if (++digits < 4)
                break;
            state = Unescape_state::plain;
            if (is_high_surrogate(value)) {
                if (uint32_t low = low_surrogate_escape_at(at + 1, end, js_mode)) {
                    // Each surrogate carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200
                    // = 0x1F600.
                    charset->store_code_point(output, 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00), '?');
                    // Lands on the last digit of the second escape; the loop's own increment then
                    // steps past it.
                    at += 6;
                    break;
                }
            }
            if (is_high_surrogate(value) || is_low_surrogate(value))
                *output++ = '?';
            else
                charset->store_code_point(output, value, '?');
            break;
        }
    }
    *output = 0;
    if (result_length)
        *result_length = static_cast<size_t>(output - result);
    return result;
}
