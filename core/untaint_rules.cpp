// The run rules of escaping by language: untaint_fragment, which dispatches
// one run of a String to the rule of its letter, and the rules themselves.
//
// Rules that escape character by character read the run in place through
// the state's cursor and look each byte up in a table of escape texts; bytes
// without one are written unchanged through the output buffer, where
// whitespace collapsing applies. Rules that need the run as one flat text
// (sql, uri, mail-header, cookie, json through the charset) cut it from the
// source as a piece and move the cursor past it. Escape texts and escaped
// pieces are appended to the output as ropes.
#include "core/untaint.h"

#include <algorithm>
#include <cstring>

#include "core/charset.h"
#include "core/memory.h"
#include "engine/front_end.h"
#include "services/sql_link.h"

namespace {

const char hex_digits[] = "0123456789ABCDEF";

// ---------------------------------------------------------------------------
// Escape tables: the text each byte becomes, null for bytes written
// unchanged.

struct Escape_table {
    const char* text[256] = {};

    Escape_table& set(unsigned char byte, const char* escape) {
        text[byte] = escape;
        return *this;
    }
};

Escape_table make_file_spec_table() {
    Escape_table table;
    table.set('*', "_2A").set('?', "_3F").set('\'', "_27").set('"', "_22").set('<', "_3C");
    table.set('>', "_3E").set('|', "_7C").set(':', "_3A").set('\\', "_5C");
    return table;
}

Escape_table make_html_table() {
    Escape_table table;
    table.set('&', "&amp;").set('<', "&lt;").set('>', "&gt;").set('"', "&quot;").set('\'', "&#39;");
    return table;
}

Escape_table make_xml_table() {
    Escape_table table;
    for (unsigned char byte = 0; byte < 0x20; byte++)
        if (byte != '\t' && byte != '\n' && byte != '\r')
            table.set(byte, "!");
    table.set('"', "&quot;").set('&', "&amp;").set('\'', "&apos;").set('<', "&lt;").set('>', "&gt;");
    return table;
}

// U+2028 and U+2029 are multi-byte and handled by the js rule itself.
Escape_table make_js_table() {
    Escape_table table;
    table.set('\r', "\\r").set('\n', "\\n").set('\'', "\\'").set('\\', "\\\\").set('"', "\\\"");
    table.set('<', "\\x3C").set('>', "\\x3E").set(0xFF, "\\\xFF");
    return table;
}

// "\u00XX" texts of the control bytes, for the JSON table.
const char* json_control_escape(unsigned char byte) {
    static char texts[0x20][7];
    char* text = texts[byte];
    memcpy(text, "\\u00", 4);
    text[4] = hex_digits[byte >> 4];
    text[5] = hex_digits[byte & 0xF];
    text[6] = 0;
    return text;
}

Escape_table make_json_table() {
    Escape_table table;
    for (unsigned char byte = 0; byte < 0x20; byte++)
        table.set(byte, json_control_escape(byte));
    table.set('\f', "\\f").set('\t', "\\t").set('\n', "\\n").set('\b', "\\b").set('\r', "\\r");
    table.set('"', "\\\"").set('/', "\\/").set('\\', "\\\\");
    return table;
}

// Whitespace is escaped as hexadecimal so that it stays literal under the
// extended option, which ignores bare whitespace and starts comments at "#".
Escape_table make_regex_table() {
    Escape_table table;
    table.set('\\', "\\\\").set('^', "\\^").set('$', "\\$").set('.', "\\.").set('[', "\\[");
    table.set(']', "\\]").set('|', "\\|").set('(', "\\(").set(')', "\\)").set('?', "\\?");
    table.set('*', "\\*").set('+', "\\+").set('{', "\\{").set('}', "\\}").set('-', "\\-");
    table.set('#', "\\#").set(' ', "\\x20").set('\t', "\\x09").set('\n', "\\x0A").set('\v', "\\x0B");
    table.set('\f', "\\x0C").set('\r', "\\x0D").set(0, "\\x00");
    return table;
}

// The lexer reads a caret before ^ $ ; @ ( ) [ ] { } : " as that character,
// and "^#" with two hexadecimal digits as that byte; an apostrophe and "#"
// have no caret form of their own, so they are written as byte escapes.
Escape_table make_zorvel_code_table() {
    Escape_table table;
    table.set('^', "^^").set('$', "^$").set(';', "^;").set('@', "^@").set('(', "^(").set(')', "^)");
    table.set('[', "^[").set(']', "^]").set('{', "^{").set('}', "^}").set(':', "^:").set('"', "^\"");
    table.set('\'', "^#27").set('#', "^#23");
    return table;
}

// http-header, and mail-header and cookie without a charset context.
Escape_table make_header_table() {
    Escape_table table;
    table.set('\r', " ").set('\n', " ");
    return table;
}

const Escape_table file_spec_table = make_file_spec_table();
const Escape_table html_table = make_html_table();
const Escape_table xml_table = make_xml_table();
const Escape_table js_table = make_js_table();
const Escape_table json_table = make_json_table();
const Escape_table regex_table = make_regex_table();
const Escape_table zorvel_code_table = make_zorvel_code_table();
const Escape_table header_table = make_header_table();

// ---------------------------------------------------------------------------
// Writing to the output.

inline bool is_collapsible(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// A character written unchanged: with collapse, whitespace right after
// whitespace is dropped.
inline void put_unchanged(Untaint_state& state, char c, bool collapse) {
    if (collapse) {
        bool white = is_collapsible(c);
        if (white && state.whitespace)
            return;
        state.whitespace = white;
    }
    CORD_ec_append(state.output, c);
}

// Characters written unchanged without collapsing, copied into the buffer
// in the pieces it would take them one by one.
void put_unchanged_span(Untaint_state& state, const char* text, size_t length) {
    CORD_ec& output = state.output;
    while (length) {
        size_t room = static_cast<size_t>(output.ec_buf + CORD_EC_BUF_SIZE - output.ec_bufptr);
        if (!room) {
            CORD_ec_flush_buf(output);
            continue;
        }
        size_t count = std::min(room, length);
        memcpy(output.ec_bufptr, text, count);
        output.ec_bufptr += count;
        text += count;
        length -= count;
    }
}

// An escape text or escaped piece (null or empty: nothing); ends a run of
// whitespace.
inline void put_escape(Untaint_state& state, const char* text) {
    if (text && *text)
        CORD_ec_append_cord(state.output, text);
    state.whitespace = false;
}

inline void put_by_table(Untaint_state& state, unsigned char byte, const Escape_table& table, bool collapse) {
    if (const char* escape = table.text[byte]) {
        put_escape(state, escape);
        return;
    }
    put_unchanged(state, static_cast<char>(byte), collapse);
}

// ---------------------------------------------------------------------------
// Reading the run.

// Calls take(text, count) for the next length characters at the cursor, a
// stretch of directly readable characters at a time, and moves the cursor
// past them.
template <typename Take> void read_run(Untaint_state& state, size_t length, Take take) {
    CORD_pos& cursor = state.cursor;
    while (length) {
        long readable = CORD_pos_chars_left(cursor);
        if (readable <= 0) {
            char c = CORD_pos_fetch(cursor);
            take(&c, size_t(1));
            CORD_next(cursor);
            length--;
            continue;
        }
        size_t count = std::min(length, static_cast<size_t>(readable));
        take(CORD_pos_cur_char_addr(cursor), count);
        CORD_pos_advance(cursor, count);
        length -= count;
    }
}

// The run as one flat text, cut from the source at the run's start; the
// cursor is moved past it.
Text_buffer cut_piece(Untaint_state& state, size_t length) {
    CORD source = state.source->body();
    CORD piece = CORD_substr(source, state.run_start, length, state.source->byte_length());
    read_run(state, length, [](const char*, size_t) {});
    return Text_buffer{CORD_to_const_char_star(piece, length), length};
}

// ---------------------------------------------------------------------------
// Character rules.

void write_unchanged(Untaint_state& state, size_t length, bool collapse) {
    if (!collapse) {
        read_run(state, length, [&](const char* text, size_t count) { put_unchanged_span(state, text, count); });
        return;
    }
    read_run(state, length, [&](const char* text, size_t count) {
        for (size_t i = 0; i < count; i++)
            put_unchanged(state, text[i], true);
    });
}

void write_by_table(Untaint_state& state, size_t length, const Escape_table& table, bool collapse) {
    read_run(state, length, [&](const char* text, size_t count) {
        for (size_t i = 0; i < count; i++)
            put_by_table(state, static_cast<unsigned char>(text[i]), table, collapse);
    });
}

// js: the table, plus the UTF-8 line and paragraph separators E2 80 A8 and
// E2 80 A9, which end a line inside a script. held counts the bytes of such a
// sequence read but not yet written; they are written unchanged when the
// sequence turns out to be another character or the run ends.
void write_js(Untaint_state& state, size_t length, bool collapse) {
    int held = 0;
    auto release = [&]() {
        if (held >= 1)
            put_unchanged(state, '\xE2', collapse);
        if (held >= 2)
            put_unchanged(state, '\x80', collapse);
        held = 0;
    };
    read_run(state, length, [&](const char* text, size_t count) {
        for (size_t i = 0; i < count; i++) {
            unsigned char byte = static_cast<unsigned char>(text[i]);
            if (held == 1 && byte == 0x80) {
                held = 2;
                continue;
            }
            if (held == 2 && (byte == 0xA8 || byte == 0xA9)) {
                held = 0;
                put_escape(state, byte == 0xA8 ? "\\u2028" : "\\u2029");
                continue;
            }
            release();
            if (byte == 0xE2) {
                held = 1;
                continue;
            }
            put_by_table(state, byte, js_table, collapse);
        }
    });
    release();
}

// ---------------------------------------------------------------------------
// Piece rules.

bool client_is_utf8(const Charset_context* context) { return !context || context->client->is_utf8(); }

void write_json_in_charset(Untaint_state& state, size_t length) {
    Text_buffer piece = cut_piece(state, length);
    put_escape(state, Charset::escape_JSON(piece.text, piece.length, *state.context->source).text);
}

void write_cookie_in_charset(Untaint_state& state, size_t length) {
    Text_buffer piece = cut_piece(state, length);
    put_escape(state, Charset::escape(piece.text, piece.length, *state.context->source).text);
}

inline bool is_uri_safe(unsigned char byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           byte == '_' || byte == '-' || byte == '.' || byte == '/' || byte == '*';
}

void write_uri(Untaint_state& state, size_t length) {
    Text_buffer piece = cut_piece(state, length);
    if (state.context)
        piece = Charset::transcode(piece.text, piece.length, *state.context->source, *state.context->client);
    char* escaped = safe_malloc_text(piece.length * 3 + 1);
    char* out = escaped;
    for (size_t i = 0; i < piece.length; i++) {
        unsigned char byte = static_cast<unsigned char>(piece.text[i]);
        if (is_uri_safe(byte)) {
            *out++ = static_cast<char>(byte);
            continue;
        }
        *out++ = '%';
        *out++ = hex_digits[byte >> 4];
        *out++ = hex_digits[byte & 0xF];
    }
    *out = 0;
    put_escape(state, escaped);
}

int write_sql(Untaint_state& state, size_t length) {
    if (!state.connection) {
        state.error = "untaint in SQL language failed - no connection specified";
        return 1;
    }
    Text_buffer piece = cut_piece(state, length);
    put_escape(state, state.connection->quote(piece.text, piece.length));
    return 0;
}

// Mail-header encoded words over one piece. Bytes from 0x80 up open an
// "=?charset?Q?" word; inside it letters, digits and ! * + - / stay and other
// bytes are encoded. A word ends before `"`, `,` and `<`, and before a blank
// that only blanks separate from a `<`; an address in angle brackets that
// ends a word is copied unchanged. CR and LF count as blanks but never end a
// word.
class Mail_header_encoder {
public:
    Mail_header_encoder(const char* text, size_t length, const char* charset_name)
        : text_(reinterpret_cast<const unsigned char*>(text)), length_(length), charset_name_(charset_name) {
        CORD_ec_init(output_);
    }

    CORD encode() {
        size_t i = 0;
        while (i < length_) {
            unsigned char byte = text_[i];
            if (in_word_ && ends_word(i)) {
                close_word();
                if (byte == '<') {
                    i = copy_address(i);
                    continue;
                }
            }
            if (in_word_)
                put_word_byte(byte);
            else if (byte < 0x80)
                put(as_blank(byte));
            else {
                open_word();
                put_encoded(byte);
            }
            i++;
        }
        if (in_word_)
            close_word();
        return CORD_ec_to_cord(output_);
    }

private:
    const unsigned char* text_;
    size_t length_;
    const char* charset_name_;
    bool in_word_ = false;
    CORD_ec output_;

    static bool is_line_break(unsigned char byte) { return byte == '\r' || byte == '\n'; }
    static bool is_blank(unsigned char byte) { return byte == ' ' || byte == '\t' || is_line_break(byte); }
    static char as_blank(unsigned char byte) { return is_line_break(byte) ? ' ' : static_cast<char>(byte); }
    static bool is_word_safe(unsigned char byte) {
        return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
               (byte && strchr("!*+-/", byte));
    }

    bool ends_word(size_t i) const {
        unsigned char byte = text_[i];
        if (byte == '"' || byte == ',' || byte == '<')
            return true;
        if (byte != ' ' && byte != '\t')
            return false;
        size_t next = i + 1;
        while (next < length_ && is_blank(text_[next]))
            next++;
        return next < length_ && text_[next] == '<';
    }

    // Copies the bytes from the "<" at i up to and including the next ">"
    // (or to the end); returns the index after them.
    size_t copy_address(size_t i) {
        while (i < length_) {
            unsigned char byte = text_[i++];
            put(as_blank(byte));
            if (byte == '>')
                break;
        }
        return i;
    }

    void put(char c) { CORD_ec_append(output_, c); }
    void put_text(const char* text) {
        for (; *text; text++)
            put(*text);
    }

    void open_word() {
        put_text("=?");
        put_text(charset_name_);
        put_text("?Q?");
        in_word_ = true;
    }
    void close_word() {
        put_text("?=");
        in_word_ = false;
    }

    void put_word_byte(unsigned char byte) {
        if (is_word_safe(byte)) {
            put(static_cast<char>(byte));
            return;
        }
        put_encoded(byte);
    }
    void put_encoded(unsigned char byte) {
        if (byte == ' ' || is_line_break(byte)) {
            put('_');
            return;
        }
        put('=');
        put(hex_digits[byte >> 4]);
        put(hex_digits[byte & 0xF]);
    }
};

void write_mail_header_in_charset(Untaint_state& state, size_t length) {
    Text_buffer piece = cut_piece(state, length);
    Mail_header_encoder encoder(piece.text, piece.length, state.context->mail->name_cstr());
    CORD encoded = encoder.encode();
    if (encoded)
        CORD_ec_append_cord(state.output, encoded);
    state.whitespace = false;
}

}  // namespace

// ---------------------------------------------------------------------------
// The dispatch over letters.

int untaint_fragment(Language language, size_t length, Untaint_state& state) {
    bool collapse = has_optimize_bit(language);
    if (!collapse)
        state.whitespace = false;
    int stop = 0;
    switch (without_optimize_bit(language)) {
    case L_CLEAN:
    case L_AS_IS:
    case L_TAINTED: write_unchanged(state, length, collapse); break;
    case L_FILE_SPEC: write_by_table(state, length, file_spec_table, collapse); break;
    case L_HTML: write_by_table(state, length, html_table, collapse); break;
    case L_XML: write_by_table(state, length, xml_table, collapse); break;
    case L_JS: write_js(state, length, collapse); break;
    case L_JSON:
        if (client_is_utf8(state.context))
            write_by_table(state, length, json_table, collapse);
        else
            write_json_in_charset(state, length);
        break;
    case L_URI: write_uri(state, length); break;
    case L_SQL: stop = write_sql(state, length); break;
    case L_REGEX: write_by_table(state, length, regex_table, collapse); break;
    case L_ZORVEL_CODE: write_by_table(state, length, zorvel_code_table, collapse); break;
    case L_HTTP_HEADER: write_by_table(state, length, header_table, collapse); break;
    case L_MAIL_HEADER:
        // Never collapsed: a folded header keeps its blanks.
        state.whitespace = false;
        if (state.context)
            write_mail_header_in_charset(state, length);
        else
            write_by_table(state, length, header_table, false);
        break;
    case L_COOKIE:
        if (state.context)
            write_cookie_in_charset(state, length);
        else
            write_by_table(state, length, header_table, collapse);
        break;
    default: front_abort(&front_context, "unknown untaint language #%d", static_cast<int>(language));
    }
    state.run_start += length;
    return stop;
}
