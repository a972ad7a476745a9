// The charset registry: a process-wide HashString of charsets by upper-case
// name, built on first use with the one entry "UTF-8"; and the charset of a
// Content-Type value.
#include "core/charset_registry.h"

#include <cctype>
#include <cstring>

#include "core/exception.h"
#include "core/hash.h"

namespace {

// Lives in static storage (scanned by the collector) until the process
// ends; its destructor then releases the buckets and pairs.
struct Registry {
    Charset* utf8;
    HashString<Charset*> by_name;

    Registry() : utf8(new Charset(nullptr, nullptr, String::Chars("UTF-8", 0))) { by_name.put(utf8->name(), utf8); }
};

Registry& registry() {
    static Registry the_registry;
    return the_registry;
}

const char* const charset_parameter = "CHARSET=";

// The charset name of the upper-cased Content-Type text at value (right after
// "CHARSET="), cut in place: the quoted text when it starts with a quote that
// closes, else the text up to the first ';' (after an unclosed quote, from
// after the quote).
char* cut_charset_value(char* value) {
    char quote = *value;
    if (quote == '"' || quote == '\'') {
        char* closing = strchr(value + 1, quote);
        if (closing) {
            *closing = 0;
            return value + 1;
        }
        value++;
    }
    if (char* semicolon = strchr(value, ';'))
        *semicolon = 0;
    return value;
}

}  // namespace

Charset& Charset_registry::utf8() { return *registry().utf8; }

Charset& Charset_registry::get(const String::Chars& name) {
    if (Charset* charset = registry().by_name.get(name))
        return *charset;
    throw Exception("zorvel.runtime", new String(name, L_TAINTED), "unknown charset");
}

void Charset_registry::load_charset(Charset_context* context, const String& file_name, const String::Chars& name) {
    Registry& the_registry = registry();
    if (the_registry.by_name.get(name))
        return;
    // A throwing constructor hands the new object's memory back by itself.
    Charset* charset = new Charset(context, &file_name, name);
    the_registry.by_name.put(name, charset);
}

Charset* charset_from_content_type(const char* content_type) {
    if (!content_type)
        return nullptr;
    size_t length = strlen(content_type);
    char* upper = safe_malloc_text(length + 1);
    for (size_t i = 0; i <= length; i++)
        upper[i] = static_cast<char>(toupper(static_cast<unsigned char>(content_type[i])));
    char* found = strstr(upper, charset_parameter);
    if (!found)
        return nullptr;
    char* name = cut_charset_value(found + strlen(charset_parameter));
    if (!*name)
        return nullptr;
    return &Charset_registry::get(String::Chars(name, 0));
}
