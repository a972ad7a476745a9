// In-place editing of text buffers: cutting at a character, squeezing
// whitespace, normalising line breaks. None of these allocate.
#ifndef ZORVEL_CORE_TEXT_CUT_H
#define ZORVEL_CORE_TEXT_CUT_H

#include <cstddef>

// Every run of TAB, LF, CR and space in [buffer, end) becomes one space, in
// place; no NUL is written. Returns the new length.
size_t squash_whitespace(char* buffer, char* end);

#endif
