// Escaping by language: the engine behind String::untaint,
// String::escape_forced and String::untaint_to_client_cstr (declared in
// core/string.h). A String is escaped in one pass, run by run, each run by
// the rule of its language letter:
//
//   "0" clean, "A" as-is, "T" tainted  unchanged
//   "F" file-spec     * ? ' " < > | : \  become "_" and two hex digits
//   "H" html          & < > " '  become entities (' as &#39;)
//   "X" xml           " & ' < >  become entities; control bytes other than
//                     TAB, LF and CR become "!"
//   "J" js            CR LF ' \ "  and < > become backslash escapes, the
//                     byte 0xFF a backslash and 0xFF, U+2028 and U+2029
//                     become \u2028 and \u2029
//   "S" json          the JSON string escapes, other bytes below 0x20 as
//                     \u00XX; for a context whose client charset is not
//                     UTF-8, Charset::escape_JSON in the source charset
//   "U" uri           everything but letters, digits and _ - . / * becomes
//                     %XX, after the text is transcoded to the client charset
//                     when there is a context
//   "Q" sql           quoted by the connection's driver
//   "R" regex         a backslash before \ ^ $ . [ ] | ( ) ? * + { } - #,
//                     ASCII whitespace as \xXX, NUL as \x00
//   "z" zorvel-code   a caret before ^ $ ; @ ( ) [ ] { } : " and ' and # as
//                     the byte escapes ^#27 and ^#23, so the lexer reads the
//                     text back as it was
//   "h" http-header   CR and LF become spaces
//   "m" mail-header   with a context, RFC 2047 "Q" encoded words in the mail
//                     charset; CR and LF become spaces
//   "C" cookie        with a context, Charset::escape in the source charset;
//                     without one CR and LF become spaces
//
// A letter with the optimize bit collapses whitespace: of a run of TAB, LF
// and space written unchanged only the first is written, whitespace at the
// very start of the output is dropped, and any escape text ends a run (CR is
// no whitespace here). Mail-header text is never collapsed.
#ifndef ZORVEL_CORE_UNTAINT_H
#define ZORVEL_CORE_UNTAINT_H

#include <cstddef>

#include "core/cord/cord.h"
#include "core/language.h"
#include "core/string.h"

class Charset_context;
class SQL_Link;

// The state of one escaping call. It holds the output buffer, which points
// into itself, so it is never copied.
struct Untaint_state {
    // Tainted runs are escaped in tainted_language. connection and context
    // may be null.
    Untaint_state(const String& source, Language tainted_language, SQL_Link* connection,
                  const Charset_context* context);
    Untaint_state(const Untaint_state&) = delete;
    Untaint_state& operator=(const Untaint_state&) = delete;

    Language tainted_language;
    SQL_Link* connection;
    const Charset_context* context;
    const String* source;
    CORD_ec output;
    // On the first character of the next run; moved past every run written.
    CORD_pos cursor;
    // Byte offset in source where the next run starts.
    size_t run_start;
    // Whether the last character written was collapsible whitespace; set at
    // the start so that leading whitespace of collapsed text is dropped.
    bool whitespace;
    // The message of a failed run; it is raised once the walk has stopped.
    const char* error;
};

// Escapes the next length characters of the state's source in language (the
// optimize bit adding collapsing) and appends them to the output. Returns
// non-zero, with the state's error set, when the run cannot be written (sql
// without a connection); the walk then stops. A letter without a rule ends
// the process with "unknown untaint language #%d". May raise what the sql
// driver raises.
int untaint_fragment(Language language, size_t length, Untaint_state& state);

#endif
