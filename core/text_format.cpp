// Bounded formatting over vsnprintf, returning what was stored rather than what
// would have been, and the checked formatting of numbers with script formats.
#include "core/text_format.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/exception.h"
#include "core/memory.h"

int zv_vsnprintf(char* buffer, size_t size, const char* format, va_list args) {
    if (size == 0)
        return 0;
    int wanted = vsnprintf(buffer, size, format, args);
    if (wanted < 0) {
        buffer[0] = 0;
        return 0;
    }
    return static_cast<size_t>(wanted) < size ? wanted : static_cast<int>(size - 1);
}

int zv_snprintf(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = zv_vsnprintf(buffer, size, format, args);
    va_end(args);
    return result;
}

namespace {

// Numbers are formatted into a buffer of this size; output that fills it up to
// the last character counts as cut and is refused.
const size_t number_buffer_size = 40;

bool is_format_flag(char c) { return c && strchr("-+ #0", c); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

const char* skip_digits(const char* at) {
    while (is_digit(*at))
        at++;
    return at;
}

Format_conversion_kind kind_of_letter(char letter) {
    if (!letter)
        return FORMAT_INVALID;
    if (strchr("di", letter))
        return FORMAT_SIGNED;
    if (strchr("uoxX", letter))
        return FORMAT_UNSIGNED;
    if (strchr("feEgG", letter))
        return FORMAT_REAL;
    return FORMAT_INVALID;
}

// Truncation toward zero with the out-of-range result of the x86 conversion
// (the lowest value) rather than undefined behaviour; NaN is out of range too.
int32_t truncate_to_int32(double number) {
    if (!(number > -2147483649.0 && number < 2147483648.0))
        return INT32_MIN;
    return static_cast<int32_t>(number);
}

int64_t truncate_to_int64(double number) {
    if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0))
        return INT64_MIN;
    return static_cast<int64_t>(number);
}

// The format is checked before it reaches vsnprintf, so the argument always
// matches its conversion.
int format_number(char* buffer, const char* format, Format_conversion_kind kind, double number) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    switch (kind) {
    case FORMAT_SIGNED:
        return zv_snprintf(buffer, number_buffer_size, format, static_cast<int>(truncate_to_int32(number)));
    case FORMAT_UNSIGNED:
        return zv_snprintf(buffer, number_buffer_size, format,
                           static_cast<unsigned>(static_cast<uint64_t>(truncate_to_int64(number))));
    case FORMAT_REAL:
        return zv_snprintf(buffer, number_buffer_size, format, number);
    case FORMAT_INVALID:
        break;
    }
#pragma GCC diagnostic pop
    return 0;
}

}  // namespace

Format_conversion_kind format_conversion_kind(const char* format) {
    if (!format || *format != '%')
        return FORMAT_INVALID;
    const char* at = format + 1;
    while (is_format_flag(*at))
        at++;
    at = skip_digits(at);
    if (*at == '.')
        at = skip_digits(at + 1);
    if (!*at || at[1])
        return FORMAT_INVALID;
    return kind_of_letter(*at);
}

const char* format_double(const char* format, double number) {
    if (!format || !*format)
        format = "%d";
    Format_conversion_kind kind = format_conversion_kind(format);
    if (kind == FORMAT_INVALID)
        throw Exception("zorvel.runtime", nullptr, "Incorrect format string '%s' was specified.", format);
    char buffer[number_buffer_size];
    int length = format_number(buffer, format, kind, number);
    if (length >= static_cast<int>(number_buffer_size) - 1)
        throw Exception("zorvel.runtime", nullptr, "Error occure white executing snprintf with format string '%s'.",
                        format);
    return safe_strdup(buffer, static_cast<size_t>(length));
}
