// Language: the one-byte letter every character of a String carries, saying
// where the character came from and so how it is escaped on output. Bit 0x80
// (optimize_bit) adds whitespace collapsing to a letter. This header also
// gives the table of the language names scripts use (taint, untaint,
// apply-taint) and the test of which letters may be stored.
#ifndef ZORVEL_CORE_LANGUAGE_H
#define ZORVEL_CORE_LANGUAGE_H

class String;
template <typename V> class HashString;

// optimize_bit: a letter with it has its whitespace collapsed on output.
// keep_appended: never stored; as the language of String::append_into it
// means that the appended string keeps its own languages. It is no letter and
// has the optimize bit clear, so no rule that looks at the bit can take it
// for a collapsing language.
enum Language : unsigned char {
    L_CLEAN = '0',
    L_AS_IS = 'A',
    L_TAINTED = 'T',
    L_FILE_SPEC = 'F',
    L_HTTP_HEADER = 'h',
    L_MAIL_HEADER = 'm',
    L_URI = 'U',
    L_SQL = 'Q',
    L_JS = 'J',
    L_XML = 'X',
    L_HTML = 'H',
    L_REGEX = 'R',
    L_ZORVEL_CODE = 'z',
    L_JSON = 'S',
    L_COOKIE = 'C',

    optimize_bit = 0x80,

    L_OPTIMIZED_CLEAN = L_CLEAN | optimize_bit,
    L_OPTIMIZED_AS_IS = L_AS_IS | optimize_bit,
    L_OPTIMIZED_XML = L_XML | optimize_bit,
    L_OPTIMIZED_HTML = L_HTML | optimize_bit,

    keep_appended = 0x7F,
};

inline bool has_optimize_bit(Language language) { return (language & optimize_bit) != 0; }

// The letter a character of letter takes when text is appended or escaped in
// language: tainted characters take the language; clean ones collapse their
// whitespace when the language does; every other letter keeps its own,
// optimize bit included.
inline Language translated_letter(Language letter, Language language) {
    if (letter == L_TAINTED)
        return language;
    if (letter == L_CLEAN && has_optimize_bit(language))
        return L_OPTIMIZED_CLEAN;
    return letter;
}
inline Language with_optimize_bit(Language language) { return Language(language | optimize_bit); }
inline Language without_optimize_bit(Language language) { return Language(language & ~optimize_bit); }

// Whether byte is a letter that a String may record for a character: one of
// the fifteen letters above, with or without the optimize bit. 0 and
// keep_appended are not.
bool is_stored_language(unsigned char byte);

// The process-wide table of the sixteen language names ("clean", "as-is",
// "optimized-as-is", "file-spec", "http-header", "mail-header", "uri", "sql",
// "js", "xml", "optimized-xml", "html", "optimized-html", "regex",
// "zorvel-code", "json") to their letters. Built on first use, freed at
// process exit.
const HashString<int>& language_names();

// The letter named name, or 0 when the name is not in the table.
Language language_by_name(const String& name);
Language language_by_name(const char* name);

#endif
