// The language letters that may be stored and the process-wide table of the
// language names that scripts use.
#include "core/language.h"

#include "core/hash.h"
#include "core/string.h"

namespace {

// Maps the language names of scripts to letters and tells which bytes may be stored as letters.
// The list fills a hash on the first request, and both lookups by name read that hash through one
// static holder. The storage test does not consult the list: tainted and cookie letters pass it
// although they have no name, so a new letter needs its own case there.
struct Language_name {
    const char* name;
    Language letter;
};

const Language_name language_name_list[] = {
    {"clean", L_CLEAN},
    {"as-is", L_AS_IS},
    {"optimized-as-is", L_OPTIMIZED_AS_IS},
    {"file-spec", L_FILE_SPEC},
    {"http-header", L_HTTP_HEADER},
    {"mail-header", L_MAIL_HEADER},
    {"uri", L_URI},
    {"sql", L_SQL},
    {"js", L_JS},
    {"xml", L_XML},
    {"optimized-xml", L_OPTIMIZED_XML},
    {"html", L_HTML},
    {"optimized-html", L_OPTIMIZED_HTML},
    {"regex", L_REGEX},
    {"zorvel-code", L_ZORVEL_CODE},
    {"json", L_JSON},
};

// Owns the names table: made on first use, deleted when the process exits.
class Language_names_holder {
public:
    ~Language_names_holder() {
        delete table_;
        table_ = nullptr;
    }

    const HashString<int>& get() {
        // No lock guards the first build, which relies on the process being single-threaded.
        if (!table_)
            table_ = build();
        return *table_;
    }

private:
    HashString<int>* table_ = nullptr;

    static HashString<int>* build() {
        auto* table = new HashString<int>();
        for (const Language_name& entry : language_name_list)
            table->put(String::Chars(entry.name, 0), entry.letter);
        return table;
    }
};

Language_names_holder names_holder;

}  // namespace

bool is_stored_language(unsigned char byte) {
    // Dropping the optimize bit lets one case serve both forms: 0xC8 becomes 0x48, L_HTML. 0x80
    // becomes 0 and is refused.
    switch (byte & ~optimize_bit) {
    case L_CLEAN:
    case L_AS_IS:
    case L_TAINTED:
    case L_FILE_SPEC:
    case L_HTTP_HEADER:
    case L_MAIL_HEADER:
    case L_URI:
    case L_SQL:
    case L_JS:
    case L_XML:
    case L_HTML:
    case L_REGEX:
    case L_ZORVEL_CODE:
    case L_JSON:
    case L_COOKIE:
        return true;
    default:
        return false;
    }
}

const HashString<int>& language_names() { return names_holder.get(); }

// An unknown name gives 0, which is no stored letter, so callers must test for it.
Language language_by_name(const String& name) { return Language(language_names().get(name.chars())); }

Language language_by_name(const char* name) { return Language(language_names().get(String::Chars(name, 0))); }
