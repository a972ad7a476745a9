// Header-name capitalisation for the CGI front end, the HTTP clients and mail.
#include "core/header_name.h"

#include <cctype>
#include <cstring>

#include "core/memory.h"

namespace {

bool starts_word(const char* name, const char* at) {
    if (at == name)
        return true;
    char before = at[-1];
    return before == '-' || before == '_' || before == ' ';
}

char capitalized_at(const char* name, const char* at) {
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
