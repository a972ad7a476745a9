// Header-name capitalisation for the CGI front end, the HTTP clients and mail,
// and the case-blind prefix test of request methods and content types.
#include "core/header_name.h"

#include <cctype>
#include <cstring>

#include "core/memory.h"

namespace {

// Recases header names and matches prefixes without regard to case. One rule picks the case of a
// byte from the byte before it. The check and the copy share that rule, so a recased name passes
// the check and is not copied again.
bool starts_word(const char* name, const char* at) {
    if (at == name)
        return true;
    char before = at[-1];
    return before == '-' || before == '_' || before == ' ';
}

char lower(char c) { return static_cast<char>(tolower(static_cast<unsigned char>(c))); }

char capitalized_at(const char* name, const char* at) {
    // toupper and tolower are undefined for negative values other than EOF, so a byte above 0x7F
    // must become unsigned first.
    unsigned char c = static_cast<unsigned char>(*at);
    return static_cast<char>(starts_word(name, at) ? toupper(c) : tolower(c));
}

}  // namespace

bool is_capitalized_header_name(const char* name) {
    for (const char* at = name; *at; at++)
        if (capitalized_at(name, at) != *at)
            return false;
    return true;
}

const char* capitalize_header_name(const char* name) {
    if (!name || is_capitalized_header_name(name))
        return name;
    size_t length = strlen(name);
    char* result = safe_malloc_text(length + 1);
    for (size_t i = 0; i < length; i++)
        result[i] = capitalized_at(name, name + i);
    result[length] = 0;
    return result;
}

bool starts_with_nocase(const char* text, const char* lower_pattern, bool whole) {
    if (!text || !lower_pattern)
        return false;
    for (; *lower_pattern; text++, lower_pattern++)
        if (!*text || lower(*text) != lower(*lower_pattern))
            return false;
    // With pattern "text/html", the text "text/html; q=1" stops here at ";", which passes only
    // when whole is false.
    return !whole || !*text;
}
