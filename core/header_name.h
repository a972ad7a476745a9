// Header names and tokens: capitalisation of names (upper case at the start and
// after "-", "_" and space, lower case elsewhere: "content-type" gives
// "Content-Type") and the case-blind prefix test for methods and content types.
#ifndef ZORVEL_CORE_HEADER_NAME_H
#define ZORVEL_CORE_HEADER_NAME_H

bool is_capitalized_header_name(const char* name);

// The name itself when null or already capitalised, else a capitalised copy in
// collected memory.
const char* capitalize_header_name(const char* name);

// Whether text starts with lower_pattern, comparing both lower-cased byte by
// byte. When the pattern ends before the text: true only when whole is false.
// False when the text ends first, and for a null text or pattern.
bool starts_with_nocase(const char* text, const char* lower_pattern, bool whole);

#endif
