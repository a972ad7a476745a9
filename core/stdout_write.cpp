// Standard-output writing through stdio.
#include "core/stdout_write.h"

#include <cstdio>

// Hands the bytes to stdio; null or empty input writes nothing.
void stdout_write(const char* buffer, size_t length) {
    if (!buffer || length == 0)
        return;
    fwrite(buffer, 1, length, stdout);
}
