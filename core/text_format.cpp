// Bounded formatting over vsnprintf, returning what was stored rather than what
// would have been.
#include "core/text_format.h"

#include <cstdio>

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
