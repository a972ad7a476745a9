// The number readers over strtod and strtol, with the checks that make every
// conversion of text to a number in the system behave alike.
#include "core/number_text.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "core/exception.h"

namespace {

bool is_space(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

const char* skip_spaces(const char* at) {
    while (is_space(*at))
        at++;
    return at;
}

// Where the number begins: past leading white space and one sign.
struct Number_start {
    const char* digits;  // the text handed to strtod or strtol
    bool negative;
};

bool starts_hexadecimal(const char* at) { return at[0] == '0' && (at[1] == 'x' || at[1] == 'X'); }

// Takes the sign and, unless the number is hexadecimal, the leading zeros, so
// that "010" reads as ten.
Number_start find_number_start(const char* text) {
    const char* at = skip_spaces(text);
    bool negative = *at == '-';
    if (*at == '-' || *at == '+')
        at++;
    if (!starts_hexadecimal(at))
        while (*at == '0')
            at++;
    return Number_start{at, negative};
}

bool is_blank(const char* text) { return !text || !*skip_spaces(text); }

// The two messages of a reader: one for a caller that names the problem
// source, one quoting the text for a caller that does not.
struct Number_messages {
    const char* with_source;
    const char* without_source;
};
const Number_messages double_messages = {"invalid number (double)", "'%s' is invalid number (double)"};
const Number_messages int_messages = {"invalid number (int)", "'%s' is invalid number (int)"};

// Throws unless only white space follows the number.
void check_number_end(const char* end, const char* digits, const String* problem_source,
                      const Number_messages& messages) {
    if (!*skip_spaces(end))
        return;
    if (problem_source)
        throw Exception("number.format", problem_source, "%s", messages.with_source);
    throw Exception("number.format", nullptr, messages.without_source, digits);
}

}  // namespace

double text_to_double(const char* text, const String* problem_source) {
    if (is_blank(text))
        return 0;
    Number_start start = find_number_start(text);
    char* end;
    double value = starts_hexadecimal(start.digits) ? static_cast<double>(strtol(start.digits, &end, 0))
                                                    : strtod(start.digits, &end);
    check_number_end(end, start.digits, problem_source, double_messages);
    return start.negative ? -value : value;
}

int text_to_int(const char* text, const String* problem_source) {
    if (is_blank(text))
        return 0;
    Number_start start = find_number_start(text);
    char* end;
    // Negated in unsigned arithmetic: strtol may give LONG_MIN.
    uint64_t value = static_cast<uint64_t>(strtol(start.digits, &end, 0));
    check_number_end(end, start.digits, problem_source, int_messages);
    if (start.negative)
        value = 0 - value;
    return static_cast<int>(static_cast<uint32_t>(value));
}
