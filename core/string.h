// String: text together with the output language of each of its characters.
// Its text part, String::Chars, is a value of its own: the body rope with its
// cached key hash and cached byte length. Chars are the keys of the hash
// tables, the results of escaping and option texts. The languages part,
// String::Langs, is one letter for the whole text or a rope of one letter per
// character.
//
// Strings share text instead of copying it: appends link the appended rope,
// substrings share long stretches, and a string of one language pays one
// letter for its languages. A String is appended to only while it is being
// built; once handed on, its text does not change (flattening may replace its
// body by the same text as one flat piece). A rope that becomes the whole
// content of a second owner is protected, so that neither owner's later
// appends can extend it in place under the other.
//
// Bodies hold no NUL byte: every entry that takes text with a length cuts it
// at its first NUL, and a rope handed in as Chars must hold none.
#ifndef ZORVEL_CORE_STRING_H
#define ZORVEL_CORE_STRING_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/cord/cord.h"
#include "core/language.h"
#include "core/memory.h"

class Charset;
class Charset_context;
class Compiled_regex;
class Dictionary;
class SQL_Link;
class Table;
template <typename T> class Array;

class String : public ZV_Allocated {
public:
    // What String::trim and String::Chars::trim remove: whitespace at both
    // ends, at the start only, or at the end only.
    enum Trim_kind { TRIM_BOTH = 0, TRIM_START = 1, TRIM_END = 2 };
    // What String::change_case makes.
    enum Change_case_kind { CHANGE_CASE_UPPER = 0, CHANGE_CASE_LOWER = 1 };

    // The text of a String: a rope (null for the empty text) that never
    // changes once made, plus two caches that may be filled on any copy.
    class Chars {
    public:
        Chars() : body_(nullptr), hash_(0), length_(0) {}
        // A rope as it is: null, flat non-empty text or a node. An empty C
        // text is no rope; use the constructor with a length for C texts.
        explicit Chars(CORD body) : body_(body), hash_(0), length_(0) {}
        // Flat text of length bytes, not copied: it must stay unchanged in the
        // collected heap or static memory. A prefix of longer text (no NUL at
        // text[length]) is copied. length 0 takes strlen; a NUL before length
        // cuts the text there; a null or empty text gives the empty Chars.
        Chars(const char* text, size_t length);

        CORD body() const { return body_; }
        bool is_empty() const { return !body_; }

        // Byte length: 0 when empty; for flat text strlen, computed once and
        // cached; for a node the rope's own length.
        size_t length() const { return length_ && body_ && body_[0] ? length_ : measure(); }

        // The key hash of the body, computed once and cached; 0 stands for
        // "not computed", so a body whose hash is 0 is hashed at every call.
        uint32_t hash() const { return hash_ ? hash_ : compute_hash(); }

        // The body as one flat NUL-terminated text ("" when empty). A node is
        // flattened once and the flat copy becomes the body, with its length;
        // the text itself does not change.
        const char* flatten();

        // The text without the characters of chars (null: space, TAB and LF)
        // at the ends that kind names. Bytes are compared one by one, except
        // for a UTF-8 charset when chars holds a byte from 0x80 up: then a
        // character is a byte with the 0x80-0xBF bytes after it, removed when
        // that byte sequence occurs in chars (the body is flattened and kept
        // so). Returns this text itself when nothing was removed, else the
        // rest as a substring (hash and length not cached), empty when all
        // was removed. *start and *length (when given) receive the byte range
        // that remains.
        Chars trim(Trim_kind kind, const char* chars, const Charset& charset, size_t* start = nullptr,
                   size_t* length = nullptr);

        // The decimal ("%d") text of n.
        static Chars from_int(int n);

    private:
        friend class String;

        CORD body_;
        mutable uint32_t hash_;
        mutable uint64_t length_;

        // The uncached paths of length and hash.
        size_t measure() const;
        uint32_t compute_hash() const;

        // A body whose byte length is known to be length when it is flat
        // (0: not known); a node keeps its own length.
        static Chars with_length(CORD body, size_t length) {
            Chars chars(body);
            if (CORD_is_flat(body))
                chars.length_ = length;
            return chars;
        }
    };

    // The languages of a String, one machine word: 0 while the string is
    // empty; a value below 256 is the one letter of every character; anything
    // else is a rope exactly as long as the body whose i-th character is the
    // letter of the body's i-th character. Language ropes are made only of
    // CORD_repeat_char runs and substrings of such ropes, which is what
    // CORD_block_iter walks.
    class Langs {
    public:
        Langs() : word_(0) {}
        explicit Langs(Language letter) : word_(letter) {}
        explicit Langs(CORD rope) : word_(reinterpret_cast<uintptr_t>(rope)) {}

        bool is_empty() const { return word_ == 0; }
        bool is_rope() const { return word_ >= 256; }
        // The one letter; 0 when empty. Only when !is_rope().
        Language letter() const { return Language(word_); }
        // The rope; only when is_rope().
        CORD rope() const { return reinterpret_cast<CORD>(word_); }

        // Calls fn(letter, count, data) for each run of the languages of a
        // body of length bytes: one run for a single letter, the runs
        // CORD_block_iter reports for a rope (neighbouring runs may carry the
        // same letter), none when empty. A non-zero result of fn stops the
        // walk and is returned; else 0.
        int for_each_run(size_t length, CORD_block_iter_fn fn, void* data) const;

    private:
        uintptr_t word_;
    };

    // A serialised String: pointer-free memory of size bytes.
    struct Serialized {
        char* data;
        size_t size;
    };

    // The empty String.
    String() {}
    // text (null or empty: the empty String) with one language; the text is
    // not copied, so it must stay unchanged in the collected heap or static
    // memory.
    String(const char* text, Language language);
    // The same for a text of known length (0: strlen), cut at a NUL before it.
    String(const char* text, size_t length, Language language);
    // A body that is already a rope or Chars, with one language.
    String(const Chars& chars, Language language);

    // Copies share the body and the language rope, which are protected first.
    String(const String& other);
    String& operator=(const String& other);

    const Chars& chars() const { return body_; }
    CORD body() const { return body_.body(); }
    const Langs& langs() const { return langs_; }
    bool is_empty() const { return body_.is_empty(); }

    // Bytes of the text: 0 for the empty string, the cached length of flat
    // text (strlen on first use), else the rope's length.
    size_t byte_length() const { return body_.length(); }
    // Characters for a UTF-8 charset (a character is a lead byte and the
    // bytes its value says follow, as the UTF-8 helpers count), bytes for
    // any other.
    size_t length(const Charset& charset) const;

    // The body as one flat text, kept as the body (see Chars::flatten).
    const char* flatten() const { return body_.flatten(); }

    // Appending. All return this String. Each raises "zorvel.runtime" when
    // the text would grow past the longest rope (CORD_MAX_LEN), before
    // anything is changed.

    // Links text (length bytes, not copied; cut at a NUL before length) with
    // one language; a prefix of longer text is copied. Length 0 appends nothing.
    String& append_text(const char* text, size_t length, Language language);
    // The same for text that may be null (nothing appended) and a length
    // that may be 0 (strlen).
    String& append_cstr(const char* text, size_t length, Language language);
    String& append_cstr(const char* text, Language language) { return append_cstr(text, 0, language); }
    // Appends a copy of text (length 0: strlen), for text in a temporary
    // buffer. Null or empty text appends nothing.
    String& append_cstr_copy(const char* text, size_t length, Language language);

    // Appends this String to destination and returns destination. Languages:
    // with keep_appended this string's own; when forced, language for every
    // character; otherwise tainted characters take language, clean ones take
    // clean with the optimize bit when language has it, the rest keep their
    // own. The body rope is linked, never copied.
    String& append_into(String& destination, Language language, bool forced = false) const;

    // Searching. A language limit of 0 accepts every occurrence; otherwise
    // an occurrence is accepted only when no character of it has a letter
    // (optimize bit cleared) above limit.

    // Byte offset of the first accepted occurrence of substring at or after
    // start, or -1 (also for an empty substring). After a rejected occurrence
    // the search goes on after its end.
    ptrdiff_t pos(size_t start, Language limit, const Chars& substring) const;
    // The same in characters for a UTF-8 charset (the body is flattened and
    // kept so); a found offset that cannot be turned into a character index
    // raises "Error convertion byte pos to char pos".
    ptrdiff_t pos_in_charset(const Charset& charset, const Chars& substring, size_t start, Language limit) const;

    // Cutting. Results are new Strings sharing long stretches of this one.

    // The bytes [begin, end), both clipped to the length, with their
    // languages; empty when nothing is left.
    String& mid(size_t begin, size_t end) const;
    // The characters [begin, end) for a UTF-8 charset, bytes for others;
    // length is the string's length in characters when known, else 0.
    String& mid_in_charset(const Charset& charset, size_t begin, size_t end, size_t length = 0) const;

    // Appends to result the pieces of this text from *position on, cut at
    // each accepted occurrence of delimiter (an empty piece between two
    // touching delimiters; none after a delimiter at the very end), at most
    // max_pieces of them (-1: no limit); *position ends where splitting
    // stopped. An empty text or delimiter gives this String itself as the
    // one piece.
    void split_by_string(Array<const String*>& result, size_t& position, const Chars& delimiter, Language limit,
                         int max_pieces = -1) const;
    // The same with the first character of delimiter as the delimiter.
    void split_by_cstr(Array<const String*>& result, size_t& position, const char* delimiter, Language limit,
                       int max_pieces = -1) const;

    // A new String in which every occurrence of a dictionary entry's from
    // text is replaced by its to String (with the to String's languages), or
    // removed when it has none; the rest keeps its languages. The body is
    // flattened and kept so.
    String& replace(const Dictionary& dictionary) const;

    // What String::match calls for each match and once more at its end.
    // For a match: row holds the cells (prematch, match, postmatch, groups),
    // previous_end is where the previous match ended (0 for the first),
    // [match_begin, match_end) the match. At the end: row is null and
    // match_end is where the last match ended (0 when none). length is the
    // text's byte length.
    typedef void (*Match_row_function)(Table& table, Array<const String*>* row, size_t previous_end,
                                       size_t match_begin, size_t match_end, size_t length, void* data);

    // Runs regex over the text (the body is flattened and kept so) and calls
    // row_function for each match, adding 1 to match_count each time; only
    // the first match unless regex is global. A global scan ends at an empty
    // match, except one at a line break, which is passed over; an empty
    // match found again from its own position is not a second match. Gives
    // a new table with the match columns (prematch, match, postmatch, 1 to
    // 100) and no rows, for row_function to fill, or null when regex asks
    // for the count only. Raises what regex's exec raises.
    Table* match(Compiled_regex& regex, Match_row_function row_function, void* data, int& match_count) const;

    // A new String upper- or lower-cased through the charset's case tables,
    // with this string's languages. For UTF-8, raises the case-change errors
    // of change_case_UTF8.
    String& change_case(const Charset& charset, Change_case_kind kind) const;

    // This String when nothing was removed or it is empty, else a new String
    // without the characters of chars at the ends kind names (see
    // Chars::trim), languages cut alike.
    const String& trim(Trim_kind kind, const char* chars, const Charset& charset) const;

    // A new clean String of the body escaped by Charset::escape; an empty
    // String is returned itself.
    const String& escape(const Charset& charset) const;

    // Escaping by language (core/untaint.cpp); see core/untaint.h for the
    // rules. Each result is a new rope with hash and length not cached; an
    // empty source gives the empty Chars. The sql language quotes through
    // connection and raises "untaint in SQL language failed - no connection
    // specified" (no type, no source) without one; the driver's own
    // exceptions pass unchanged. context (null: none) serves the languages
    // that depend on charsets (uri, json, cookie, mail-header).

    // Each run of source in its own language, tainted runs in
    // tainted_language, clean runs collapsed when tainted_language has the
    // optimize bit.
    static Chars untaint(const String& source, Language tainted_language, SQL_Link* connection,
                         const Charset_context* context);
    // Every character of source in language, whatever its own.
    static Chars escape_forced(const String& source, Language language, SQL_Link* connection = nullptr,
                               const Charset_context* context = nullptr);
    // untaint without a connection, transcoded from the context's source to
    // its client charset when the two differ, as one flat NUL-terminated text
    // ("" when empty); *length (when given) receives its byte length.
    static const char* untaint_to_client_cstr(const String& source, Language tainted_language,
                                              const Charset_context* context, size_t* length = nullptr);

    // The serialised form after a prolog of prolog_size bytes, which are
    // zeroed and left for the caller: the body's length L (8 bytes), its
    // bytes, a 0 byte, the number of language runs R (8 bytes), and R runs of
    // a letter and an 8-byte length; little-endian, unaligned.
    Serialized serialize(size_t prolog_size) const;
    // Fills this empty String from a serialised buffer of size bytes after a
    // prolog of prolog_size bytes. The body is the text inside buffer (not
    // copied), so buffer must stay unchanged. False when the data does not
    // have the form a correct writer makes: sizes that do not add up, a text
    // holding a NUL or not followed by one, a letter no String stores, an
    // empty run, runs that do not cover the text; this String may then hold
    // part of what was read.
    bool deserialize(const char* buffer, size_t size, size_t prolog_size);

    // A new clean String of n formatted by format (one int conversion) into
    // at most 39 characters; an empty result gives the empty String.
    static String& from_int(int n, const char* format = "%d");

    // A new String of one clean run holding the text converted from one
    // charset to the other; an empty String gives a new empty String.
    String& transcode(const Charset& from, const Charset& to) const;

private:
    mutable Chars body_;
    Langs langs_;

    // The run rule: the next count characters, appended after the first
    // before_length ones, get the letter.
    void add_run(Language letter, size_t count, size_t before_length);
    // Appends the language rope (or letter) of count characters as they are.
    void add_langs(const Langs& langs, size_t count, size_t before_length);
    // Link flat text, or a rope, of length bytes after the body; called
    // after the languages have been updated.
    void link_text(const char* text, size_t length);
    void link_rope(CORD rope, size_t length);
    // Raises the rope-limit error unless adding count bytes fits. Inline:
    // every append asks, and the answer is almost always yes.
    void check_fits(size_t count) const {
        if (!CORD_len_fits(byte_length(), count))
            throw_too_long(count);
    }
    [[noreturn, gnu::cold, gnu::noinline]] void throw_too_long(size_t count) const;
    // A new String of this one's bytes [begin, end) with their languages;
    // 0 < end - begin, end <= byte_length().
    String& cut(size_t begin, size_t end) const;
    // The languages of the bytes [begin, end) of this String.
    Langs langs_of(size_t begin, size_t end) const;
};

// Whether the string's text equals text (a non-empty NUL-terminated literal),
// whatever its languages.
inline bool name_is(const String& name, const char* text) {
    CORD body = name.body();
    if (!body)
        return false;
    // Flat text, the usual case: most names differ in the first byte.
    if (body[0] != 0)
        return body[0] == text[0] && std::strcmp(body + 1, text + 1) == 0;
    return CORD_cmp(body, text) == 0;
}

// Writes n in decimal, as "%lld" does, with a NUL after it into buffer (at
// least 21 bytes); returns the number of digits and sign written.
size_t format_decimal(long long n, char* buffer);

// The one body of each name text that compiled code and class tables use:
// equal names given here come back as the same rope, with its hash and
// length cached, so that table lookups meet them by pointer before any text
// comparison. For the names the compiler and the class set-up make, not for
// texts computed while scripts run: the table keeps every name it was given
// for the life of the process.
const String::Chars& interned_name(const String::Chars& name);

#endif
