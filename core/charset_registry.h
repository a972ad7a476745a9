// The process-wide registry of charsets by upper-case name, which starts
// with the built-in UTF-8 charset and grows as configurations load charset
// description files, and the lookup of a Content-Type value's charset.
#ifndef ZORVEL_CORE_CHARSET_REGISTRY_H
#define ZORVEL_CORE_CHARSET_REGISTRY_H

#include "core/charset.h"
#include "core/string.h"

class Charset_registry {
public:
    // The built-in UTF-8 charset, built with the registry on first use.
    static Charset& utf8();

    // The charset registered under exactly name (callers upper-case first).
    // Raises "unknown charset" (type "zorvel.runtime", the name as tainted
    // source) for a name not registered.
    static Charset& get(const String::Chars& name);

    // Builds the charset of the description file and registers it under
    // name, unless a charset of that name is registered already (the file is
    // then not read). A failing build registers nothing; its exception goes
    // on unchanged.
    static void load_charset(Charset_context* context, const String& file_name, const String::Chars& name);
};

// The charset named by the "charset=" parameter of a Content-Type value, or
// null when there is none (or content_type is null). The name runs from after
// "CHARSET=" (searched in an upper-cased copy) to the matching quote when it
// starts with a double or single quote and that quote closes, else to the
// first ';' or the end; nothing is trimmed. An empty name gives null; another
// is looked up with Charset_registry::get, so an unknown one raises.
Charset* charset_from_content_type(const char* content_type);

#endif
