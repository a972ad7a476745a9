// In-place text editing helpers.
#include "core/text_cut.h"

namespace {

bool is_squashed_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

size_t squash_whitespace(char* buffer, char* end) {
    char* out = buffer;
    bool in_run = false;
    for (char* at = buffer; at < end; at++) {
        if (is_squashed_space(*at)) {
            if (!in_run)
                *out++ = ' ';
            in_run = true;
            continue;
        }
        in_run = false;
        *out++ = *at;
    }
    return static_cast<size_t>(out - buffer);
}
