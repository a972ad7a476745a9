// In-place editing of text buffers: cutting NUL-terminated text at a character,
// finding a substring, squeezing whitespace, normalising line breaks. None of
// these allocate; the cutters write a NUL where they cut and touch nothing else.
#ifndef ZORVEL_CORE_TEXT_CUT_H
#define ZORVEL_CORE_TEXT_CUT_H

#include <cstddef>

// Cuts text at its first c (overwritten with NUL) and returns the text after
// it; null when text is null or has no c.
char* lsplit(char* text, char c);
// The same at the last c.
char* rsplit(char* text, char c);

// Returns the piece at *cursor and moves the cursor past the next c, which is
// overwritten with NUL; with no c left the piece is the rest of the text (empty
// or not) and the cursor becomes null. A null cursor gives null.
char* lsplit_cursor(char** cursor, char c);

// Like lsplit_cursor, except that the last piece (no c left) is returned only
// when it is not empty, else null: the loop "while next_token" sees every line
// of a text whether or not it ends with c.
char* next_token(char** cursor, char c);

// The byte offset of the first occurrence of pattern in text, or -1 (also for a
// null text or pattern).
long strpos(const char* text, const char* pattern);

// Every run of TAB, LF, CR and space in [buffer, end) becomes one space, in
// place; no NUL is written. Returns the new length.
size_t squash_whitespace(char* buffer, char* end);

// CR LF and a lone CR become LF, in place; *length shrinks by one for each CR
// LF and a NUL is written at the new length, so the buffer holds *length + 1
// bytes.
void fix_line_breaks(char* buffer, size_t* length);

#endif
