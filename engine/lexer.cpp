// The script lexer: a state machine over the raw bytes of a source text that
// hands the grammar one token at a time. Outside code everything is literal
// text; "$", "^", "@" and "#" in the first column and the brackets switch it
// into the states that read names, calls, declarations, expressions and
// comments. Literal text is gathered into STRING tokens whose value is a
// three-word code array (LIT_AT, position, text). The token that ends a piece
// of text is kept in the compile state and handed out by the next call.
#include "engine/tokens.h"

#include <cctype>
#include <cstring>

#include "core/hex_digit.h"
#include "core/vstring.h"
#include "engine/compile_state.h"
#include "engine/compiled_code.h"

namespace {

// A rule's answer when it returns no token and reading goes on.
const int NO_TOKEN = -1;

bool is_blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The bytes a ^ escapes so that they are written as text.
bool is_escapable(unsigned char c) { return c && strchr("\"$():;@[]^{}", c); }

bool is_name_state(int state) {
    return state == LS_NAME_HEAD || state == LS_NAME_TAIL || state == LS_EXPR_NAME_HEAD || state == LS_EXPR_NAME_TAIL;
}

// Whether a ^ is an escape in state.
bool escapes_apply(int state) {
    return !(state == LS_LINE_COMMENT || state == LS_DECL_TAIL || is_name_state(state) || state == LS_NAME_BRACED ||
             state == LS_CALL_NAME || state == LS_CALL_END);
}

// Bytes that end a variable name (it is unread and EON returned).
bool ends_name(unsigned char c) { return c == 0 || is_blank(c) || strchr("!\"#%&')*+,/;<=>?]^}\\`|", c); }

// One call of the lexer: the compile state, the place for the token's value,
// and the current text run (the bytes from run_begin up to the byte just
// read, which is at byte).
class Lexer {
public:
    Lexer(Compile_state& state, Token_value* value) : s(state), value_(value), byte_(state.source) {}

    int next_token();

private:
    Compile_state& s;
    Token_value* value_;
    const char* run_begin_ = nullptr;
    int run_line_ = 0;
    int run_column_ = 0;
    // The byte just read and where it is in the source.
    unsigned char c_ = 0;
    const char* byte_;

    // Reading and moving.
    unsigned char read_byte();
    void unread_byte();
    void skip_bytes(int count);
    unsigned char peek(int ahead) const;
    unsigned char previous_byte() const;

    // The text run and the tokens.
    void start_run_after_byte();
    void flush_run(const char* end, bool trim_line_feeds, bool trim_carriage_returns);
    void add_text(const char* text, size_t length, int line, int column);
    int make_string(int pending);
    int give(int token, int skip = 0, bool trim_carriage_returns = false);
    int unread_eon();
    int end_input();
    int drop_byte();

    // The bracket counter of the current level.
    int& counter() { return s.brackets[s.depth]; }
    void push(int state, bool with_counter = false);
    void enter(int state, bool with_counter = false);

    // The steps taken before the state rules.
    int declaration_start();
    int escape();
    int escape_in_comment();
    void line_comment_start();

    // The state rules.
    int rule();
    int text_rule();
    int explicit_result_check();
    int line_comment_rule();
    int declaration_rule();
    int quote_rule();
    int name_rule();
    int expression_comment_rule();
    void expression_comment_test();
    int braced_name_rule();
    int expression_rule();
    int operator_token();
    int word_operator();
    int value_rule();
    int assign_code_rule();
    int call_name_rule();
    int call_code_rule();
    int call_end_rule();
};

// Takes the byte at source and moves past it, counting lines and columns: a
// newline starts a new line at column 0, a tab moves to the next multiple of
// 8, any other byte (NUL included) adds 1.
unsigned char Lexer::read_byte() {
    byte_ = s.source;
    c_ = static_cast<unsigned char>(*s.source++);
    if (c_ == '\n') {
        s.last_line_end_column = s.column;
        s.line++;
        s.column = 0;
    } else if (c_ == '\t') {
        s.column = (s.column / 8 + 1) * 8;
    } else {
        s.column++;
    }
    return c_;
}

// Steps back over the byte just read: one column back, or to the end of the
// previous line when at column 0; never before the start of the text.
void Lexer::unread_byte() {
    s.source = byte_;
    if (s.column > 0) {
        s.column--;
        return;
    }
    if (s.line > 0)
        s.line--;
    s.column = s.last_line_end_column;
}

// Moves past count bytes already known to be neither NUL, tab nor newline.
void Lexer::skip_bytes(int count) {
    s.source += count;
    s.column += count;
}

// The byte ahead bytes after the one just read (1: the next one); 0 when the
// source ends before it (also when the byte just read is its NUL).
unsigned char Lexer::peek(int ahead) const {
    if (c_ == 0)
        return 0;
    for (int index = 0; index < ahead; index++)
        if (!s.source[index])
            return 0;
    return static_cast<unsigned char>(s.source[ahead - 1]);
}

// The byte before the one just read when it is on the same line, else 0.
unsigned char Lexer::previous_byte() const {
    if (s.column < 2)
        return 0;
    return static_cast<unsigned char>(byte_[-1]);
}

void Lexer::start_run_after_byte() {
    run_begin_ = s.source;
    run_line_ = s.line;
    run_column_ = s.column + 1;
}

// Appends the run up to end to the gathered text (except in comments)
// and begins the next run at end. Trailing LF bytes, or CR bytes, are left out
// when asked.
void Lexer::flush_run(const char* end, bool trim_line_feeds, bool trim_carriage_returns) {
    size_t length = static_cast<size_t>(end - run_begin_);
    if (trim_line_feeds)
        while (length && run_begin_[length - 1] == '\n')
            length--;
    if (trim_carriage_returns)
        while (length && run_begin_[length - 1] == '\r')
            length--;
    if (length && s.state != LS_LINE_COMMENT && s.state != LS_EXPR_COMMENT)
        add_text(safe_strdup(run_begin_, length), length, run_line_, run_column_);
    run_begin_ = end;
}

// Appends length bytes of text (NUL-terminated, never changed again) to the
// gathered text, which begins at line and column when it was empty.
void Lexer::add_text(const char* text, size_t length, int line, int column) {
    s.text = String::Chars(CORD_cat_char_star(s.text.body(), text, length));
    if (s.text_position_set)
        return;
    s.text_line = line;
    s.text_column = column;
    s.text_position_set = true;
}

// Makes the STRING token of the gathered text, keeps pending as the token
// that follows it, and clears the text.
int Lexer::make_string(int pending) {
    String* text = new String(s.text, L_CLEAN);
    Source_pos pos = Source_pos::make(s.file_number, static_cast<unsigned>(s.text_line),
                                      static_cast<unsigned>(s.text_column > 0 ? s.text_column - 1 : 0));
    Compiled_code* code = make_string_literal_code(*text, pos);
    if (value_)
        value_->code = code;
    s.pending_token = pending;
    s.text = String::Chars();
    s.text_line = s.text_column = 0;
    s.text_position_set = false;
    return Token::STRING;
}

// Returns token, or STRING ahead of it when text was gathered, after
// flushing the run before the byte just read; then skips skip bytes.
int Lexer::give(int token, int skip, bool trim_carriage_returns) {
    flush_run(byte_, c_ == 0 || c_ == '@', trim_carriage_returns);
    int result = s.text.is_empty() ? token : make_string(token);
    skip_bytes(skip);
    return result;
}

// The byte just read ends a name: the run before it is flushed, the byte
// unread, the state popped, and EON returned.
int Lexer::unread_eon() {
    flush_run(byte_, c_ == 0, false);
    unread_byte();
    s.pop_state();
    return s.text.is_empty() ? int(Token::EON) : make_string(Token::EON);
}

// The NUL that ends the source: $end, with the gathered text ahead of it.
// The NUL is stepped back over so that another call ends again.
int Lexer::end_input() {
    int result = give(Token::END);
    unread_byte();
    return result;
}

// Drops the byte just read: the run before it is flushed, the next begins
// after it.
int Lexer::drop_byte() {
    flush_run(byte_, false, false);
    start_run_after_byte();
    return NO_TOKEN;
}

void Lexer::push(int state, bool with_counter) {
    s.push_state(state);
    if (with_counter)
        counter() = 1;
}

void Lexer::enter(int state, bool with_counter) {
    s.state = state;
    if (with_counter)
        counter() = 1;
}

// Reads bytes until a rule returns a token.
int Lexer::next_token() {
    if (s.pending_token) {
        int token = s.pending_token;
        s.pending_token = 0;
        return token;
    }
    start_run_after_byte();
    for (;;) {
        if (s.literal_next) {
            s.literal_next = false;
            read_byte();
            continue;
        }
        read_byte();
        int token = NO_TOKEN;
        if (c_ == '@' && s.column == 1)
            token = declaration_start();
        else if (c_ == '^' && s.state == LS_EXPR_COMMENT)
            token = escape_in_comment();
        else if (c_ == '^' && escapes_apply(s.state) && (is_escapable(peek(1)) || peek(1) == '#'))
            token = escape();
        else if (c_ == '^' && s.state == LS_CALL_END)
            token = unread_eon();
        else if (c_ == '#' && s.column == 1)
            line_comment_start();
        else
            token = rule();
        if (token != NO_TOKEN)
            return token;
    }
}

// "@" in the first column: a declaration, allowed only in text (a control
// method's lines end there).
int Lexer::declaration_start() {
    if (s.state == LS_DECL_BODY)
        s.pop_state();
    if (s.state != LS_TEXT)
        return give(Token::BAD_METHOD_DECL_START);
    s.push_state(LS_DECL_NAME);
    return give('@');
}

// "^" before a byte it escapes: the text before is flushed and the byte
// becomes literal text of the next run; "^#" with two hexadecimal digits
// adds the byte of that value (0 is refused); "^#" otherwise drops the "^".
// In explicit-result code escaped text is refused like any other text.
int Lexer::escape() {
    unsigned char next = peek(1);
    int high = next == '#' ? hex_digit_value(peek(2)) : -1;
    int low = high >= 0 ? hex_digit_value(peek(3)) : -1;
    bool hex = low >= 0;
    if (hex && high * 16 + low == 0)
        return give(Token::BAD_HEX_LITERAL, 3);
    if (s.explicit_result && (s.state == LS_TEXT || s.state == LS_NAME_CODE || s.state == LS_CALL_CODE))
        return give(Token::BAD_NONWHITESPACE_CHARACTER_IN_EXPLICIT_RESULT_MODE, hex ? 3 : 1);
    if (s.state == LS_TEXT || s.state == LS_NAME_CODE)
        s.at_start = false;
    if (!hex) {
        drop_byte();
        s.literal_next = true;
        return NO_TOKEN;
    }
    flush_run(byte_, false, false);
    char* text = safe_malloc_text(2);
    text[0] = static_cast<char>(high * 16 + low);
    text[1] = 0;
    add_text(text, 1, s.line, s.column);
    skip_bytes(3);
    start_run_after_byte();
    return NO_TOKEN;
}

// "^" inside an expression comment: an escape hides the escaped byte (or the
// "#" and its two digits) from the comment's end test; the comment text,
// escaped bytes included, is dropped.
int Lexer::escape_in_comment() {
    unsigned char next = peek(1);
    if (is_escapable(next))
        read_byte();
    else if (next == '#' && hex_digit_value(peek(2)) >= 0 && hex_digit_value(peek(3)) >= 0)
        skip_bytes(3);
    drop_byte();
    expression_comment_test();
    return NO_TOKEN;
}

// "#" in the first column: the whole line, with its newline, is dropped.
void Lexer::line_comment_start() {
    flush_run(byte_, false, false);
    s.push_state(LS_LINE_COMMENT);
}

// The rules of the current state for the byte just read. A byte that no rule
// takes is text; a NUL that no rule takes ends the input.
int Lexer::rule() {
    int token = NO_TOKEN;
    switch (s.state) {
    case LS_TEXT:
    case LS_NAME_CODE: token = text_rule(); break;
    case LS_LINE_COMMENT: token = line_comment_rule(); break;
    case LS_DECL_NAME:
    case LS_DECL_PARAMS:
    case LS_DECL_LOCALS:
    case LS_DECL_TAIL:
    case LS_DECL_BODY: token = declaration_rule(); break;
    case LS_DQUOTE_TEXT:
    case LS_SQUOTE_TEXT: token = quote_rule(); break;
    case LS_NAME_HEAD:
    case LS_NAME_TAIL:
    case LS_EXPR_NAME_HEAD:
    case LS_EXPR_NAME_TAIL: token = name_rule(); break;
    case LS_EXPR_COMMENT: token = expression_comment_rule(); break;
    case LS_NAME_BRACED: token = braced_name_rule(); break;
    case LS_ASSIGN_EXPR:
    case LS_CALL_EXPR: token = expression_rule(); break;
    case LS_ASSIGN_VALUE:
    case LS_CALL_VALUE: token = value_rule(); break;
    case LS_ASSIGN_CODE: token = assign_code_rule(); break;
    case LS_CALL_NAME: token = call_name_rule(); break;
    case LS_CALL_CODE: token = call_code_rule(); break;
    case LS_CALL_END: token = call_end_rule(); break;
    }
    if (token == NO_TOKEN && c_ == 0)
        return end_input();
    return token;
}

// LS_TEXT and LS_NAME_CODE: leading blanks of the source are dropped;
// "$" and "^" start a name or a call; "]" closes [code] in a name.
int Lexer::text_rule() {
    if (s.at_start) {
        if (is_blank(c_))
            return drop_byte();
        s.at_start = false;
    }
    switch (c_) {
    case '$': push(LS_NAME_HEAD); return give('$');
    case '^': push(LS_CALL_NAME); return give('^');
    case '[':
        if (s.state == LS_NAME_CODE)
            counter()++;
        return explicit_result_check();
    case ']':
        if (s.state == LS_NAME_CODE && --counter() == 0) {
            s.pop_state();
            return give(']');
        }
        return explicit_result_check();
    default: return explicit_result_check();
    }
}

// In explicit-result code only blanks may stand between the calls: they are
// dropped; a NUL ends the input; any other byte is refused. Elsewhere the
// byte is text.
int Lexer::explicit_result_check() {
    if (!s.explicit_result || c_ == 0)
        return NO_TOKEN;
    if (is_blank(c_))
        return drop_byte();
    return give(Token::BAD_NONWHITESPACE_CHARACTER_IN_EXPLICIT_RESULT_MODE);
}

// A "#" line: its newline ends it; the comment and the newline are dropped.
int Lexer::line_comment_rule() {
    if (c_ != '\n')
        return NO_TOKEN;
    s.pop_state();
    start_run_after_byte();
    return NO_TOKEN;
}

// The declaration line of a method (name, [parameters], [locals], the rest)
// and the lines after a control method. A CR before a line's end is no part
// of the line.
int Lexer::declaration_rule() {
    if (c_ == '\n') {
        if (s.state == LS_DECL_NAME)
            enter(LS_DECL_BODY);
        else if (s.state != LS_DECL_BODY)
            s.pop_state();
        return give('\n', 0, true);
    }
    switch (s.state) {
    case LS_DECL_NAME:
        if (c_ == '[') {
            enter(LS_DECL_PARAMS);
            return give('[');
        }
        return NO_TOKEN;
    case LS_DECL_PARAMS:
        if (c_ == ';')
            return give(';');
        if (c_ == '$')
            return give(Token::BAD_METHOD_PARAMETER_NAME_CHARACTER);
        if (c_ == ']') {
            enter(peek(1) == '[' ? LS_DECL_LOCALS : LS_DECL_TAIL);
            return give(']');
        }
        return NO_TOKEN;
    case LS_DECL_LOCALS:
        if (c_ == '[' || c_ == ';')
            return give(c_);
        if (c_ == ']') {
            enter(LS_DECL_TAIL);
            return give(']');
        }
        return NO_TOKEN;
    default: return NO_TOKEN;
    }
}

// Quoted text in an expression: names and calls inside, the matching quote
// ends it.
int Lexer::quote_rule() {
    switch (c_) {
    case '$': push(LS_NAME_HEAD); return give('$');
    case '^': push(LS_CALL_NAME); return give('^');
    case '"':
        if (s.state != LS_DQUOTE_TEXT)
            return NO_TOKEN;
        s.pop_state();
        return give('"');
    case '\'':
        if (s.state != LS_SQUOTE_TEXT)
            return NO_TOKEN;
        s.pop_state();
        return give('\'');
    default: return NO_TOKEN;
    }
}

// A variable name, in text or in an expression. The separators ":", "." and
// "$" are tokens; brackets start an assignment or a [code] name part; any
// byte that cannot be in a name ends it.
int Lexer::name_rule() {
    bool in_expression = s.state == LS_EXPR_NAME_HEAD || s.state == LS_EXPR_NAME_TAIL;
    bool head = s.state == LS_NAME_HEAD || s.state == LS_EXPR_NAME_HEAD;
    int tail_state = in_expression ? LS_EXPR_NAME_TAIL : LS_NAME_TAIL;
    if (in_expression && (c_ == '-' || c_ == '\\'))
        return unread_eon();
    switch (c_) {
    case ':':
        if (!head)
            return unread_eon();
        enter(tail_state);
        return give(':');
    case '.':
    case '$':
        if (head)
            enter(tail_state);
        return give(c_);
    case '(': enter(LS_ASSIGN_EXPR, true); return give('(');
    case '[': {
        unsigned char before = previous_byte();
        if (before == ':' || before == '$' || before == '.')
            push(LS_NAME_CODE, true);
        else
            enter(LS_ASSIGN_VALUE, true);
        return give('[');
    }
    case '{':
        // Right after the "$" it is a braced name; after any name or name
        // part it is assigned code.
        if (previous_byte() == '$')
            enter(LS_NAME_BRACED);
        else
            enter(LS_ASSIGN_CODE, true);
        return give('{');
    default: return ends_name(c_) ? unread_eon() : NO_TOKEN;
    }
}

// A "#" comment in an expression: every byte is dropped; it ends before a
// newline or before the ")" that balances the brackets opened inside it.
int Lexer::expression_comment_rule() {
    if (c_ == 0)
        return NO_TOKEN;
    if (c_ == '(')
        counter()++;
    drop_byte();
    expression_comment_test();
    return NO_TOKEN;
}

// The end test of an expression comment, made on the byte after the one just
// read: a newline ends the comment, and so does a ")" that brings the
// counter to 0; that byte is then read again in the expression.
void Lexer::expression_comment_test() {
    unsigned char next = peek(1);
    if (next == '\n') {
        s.pop_state();
        return;
    }
    if (next == ')' && --counter() == 0)
        s.pop_state();
}

// ${name}: separators and [code] parts as in a name; "}" ends it; any other
// byte, spaces included, is part of the name.
int Lexer::braced_name_rule() {
    switch (c_) {
    case ':':
    case '$':
    case '.': return give(c_);
    case '[': push(LS_NAME_CODE, true); return give('[');
    case '}': s.pop_state(); return give('}');
    default: return NO_TOKEN;
    }
}

// An expression: $name(...) or a call's (...). Blanks separate texts,
// brackets are counted, "#" starts a comment, quotes start quoted text.
int Lexer::expression_rule() {
    if (is_blank(c_)) {
        flush_run(byte_, false, false);
        start_run_after_byte();
        return s.text.is_empty() ? NO_TOKEN : make_string(0);
    }
    switch (c_) {
    case '(': counter()++; return give('(');
    case ')':
        if (--counter() == 0) {
            if (s.state == LS_ASSIGN_EXPR)
                s.pop_state();
            else
                enter(LS_CALL_END);
        }
        return give(')');
    case '#':
        flush_run(byte_, false, false);
        push(LS_EXPR_COMMENT, true);
        start_run_after_byte();
        expression_comment_test();
        return NO_TOKEN;
    case '"': push(LS_DQUOTE_TEXT); return give('"');
    case '\'': push(LS_SQUOTE_TEXT); return give('\'');
    case '$': push(LS_EXPR_NAME_HEAD); return give('$');
    case '^': push(LS_CALL_NAME); return give('^');
    default: break;
    }
    int token = operator_token();
    if (token != NO_TOKEN)
        return token;
    if (run_begin_ == byte_)
        return word_operator();
    return NO_TOKEN;
}

// The operators of one or two characters, looking at the next byte.
int Lexer::operator_token() {
    unsigned char next = peek(1);
    switch (c_) {
    case '!':
        if (next == '=')
            return give(Token::NOT_EQUAL, 1);
        if (next == '|' && peek(2) == '|')
            return give(Token::NOT_OR_OR, 2);
        if (next == '|')
            return give(Token::NOT_OR, 1);
        return give('!');
    case '&': return next == '&' ? give(Token::AND_AND, 1) : give('&');
    case '|': return next == '|' ? give(Token::OR_OR, 1) : give('|');
    case '<':
        if (next == '<')
            return give(Token::SHIFT_LEFT, 1);
        return next == '=' ? give(Token::LESS_EQUAL, 1) : give('<');
    case '>':
        if (next == '=')
            return give(Token::GREATER_EQUAL, 1);
        return next == '>' ? give(Token::SHIFT_RIGHT, 1) : give('>');
    case '=': return next == '=' ? give(Token::EQUAL_EQUAL, 1) : give('=');
    case '-':
        if (next == 'd')
            return give(Token::DIR_EXISTS, 1);
        return next == 'f' ? give(Token::FILE_EXISTS, 1) : give('-');
    case '%':
    case '*':
    case '+':
    case '/':
    case ';':
    case '~':
    case '\\': return give(c_);
    default: return NO_TOKEN;
    }
}

// The word operators, recognised only at the start of a run: "in", "is",
// the text comparisons, "def", "true" and "false".
int Lexer::word_operator() {
    if (c_ == 0)
        return NO_TOKEN;
    unsigned char next = peek(1);
    bool space_after = next && isspace(peek(2));
    if (c_ == 'i' && (next == 'n' || next == 's') && space_after)
        return give(next == 'n' ? Token::WORD_IN : Token::WORD_IS, 1);
    if (strchr("egln", c_) && (next == 'q' || next == 't' || next == 'e') && space_after) {
        int token = Token::BAD_STRING_COMPARISON_OPERATOR;
        if (c_ == 'e' && next == 'q')
            token = Token::WORD_EQ;
        else if (c_ == 'l' && next == 't')
            token = Token::WORD_LT;
        else if (c_ == 'g' && next == 't')
            token = Token::WORD_GT;
        else if (c_ == 'l' && next == 'e')
            token = Token::WORD_LE;
        else if (c_ == 'g' && next == 'e')
            token = Token::WORD_GE;
        else if (c_ == 'n' && next == 'e')
            token = Token::WORD_NE;
        return give(token, 1);
    }
    if (c_ == 'd' && next == 'e' && peek(2) == 'f') {
        unsigned char after = peek(3);
        if (after && strchr("$ \t\n\"'^", after))
            return give(Token::WORD_DEF, 2);
    }
    if (c_ == 't' && next == 'r' && peek(2) == 'u' && peek(3) == 'e')
        return give(Token::WORD_TRUE, 3);
    if (c_ == 'f' && next == 'a' && peek(2) == 'l' && peek(3) == 's' && peek(4) == 'e')
        return give(Token::WORD_FALSE, 4);
    return NO_TOKEN;
}

// [...] of an assignment or a call: ";" separates values; nested brackets
// are text; the balancing "]" ends it.
int Lexer::value_rule() {
    switch (c_) {
    case '[': counter()++; return NO_TOKEN;
    case ']':
        if (--counter() > 0)
            return NO_TOKEN;
        if (s.state == LS_ASSIGN_VALUE)
            s.pop_state();
        else
            enter(LS_CALL_END);
        return give(']');
    case ';': return give(';');
    case '$': push(LS_NAME_HEAD); return give('$');
    case '^': push(LS_CALL_NAME); return give('^');
    default: return NO_TOKEN;
    }
}

// {...} of an assignment: nested braces are text; the balancing "}" ends it.
int Lexer::assign_code_rule() {
    switch (c_) {
    case '{': counter()++; return NO_TOKEN;
    case '}':
        if (--counter() > 0)
            return NO_TOKEN;
        s.pop_state();
        return give('}');
    case '$': push(LS_NAME_HEAD); return give('$');
    case '^': push(LS_CALL_NAME); return give('^');
    default: return NO_TOKEN;
    }
}

// The name of a call: separators are tokens, a bracket starts the first
// parameter group or a [code] name part.
int Lexer::call_name_rule() {
    switch (c_) {
    case ':':
    case ')':
    case '.':
    case ']':
    case '^':
    case '}':
    case ' ':
    case '$': return give(c_);
    case '(': enter(LS_CALL_EXPR, true); return give('(');
    case '{': enter(LS_CALL_CODE, true); return give('{');
    case '[': {
        unsigned char before = previous_byte();
        if (before == ':' || before == '^' || before == '.')
            push(LS_NAME_CODE, true);
        else
            enter(LS_CALL_VALUE, true);
        return give('[');
    }
    default: return NO_TOKEN;
    }
}

// A call's {...}: ";" separates parameters, nested braces are text, the
// balancing "}" ends the group.
int Lexer::call_code_rule() {
    switch (c_) {
    case '{': counter()++; return explicit_result_check();
    case '}':
        if (--counter() > 0)
            return explicit_result_check();
        enter(LS_CALL_END);
        return give('}');
    case ';': return give(';');
    case '$': push(LS_NAME_HEAD); return give('$');
    case '^': push(LS_CALL_NAME); return give('^');
    default: return explicit_result_check();
    }
}

// After a parameter group: another group follows, or the call ends.
int Lexer::call_end_rule() {
    switch (c_) {
    case '[': enter(LS_CALL_VALUE, true); return give('[');
    case '{': enter(LS_CALL_CODE, true); return give('{');
    case '(': enter(LS_CALL_EXPR, true); return give('(');
    default: return unread_eon();
    }
}

// The names of the tokens from EON on, in the order of Token::Code.
const char* const named_tokens[] = {
    "EON",
    "STRING",
    "BOGUS",
    "BAD_STRING_COMPARISON_OPERATOR",
    "BAD_HEX_LITERAL",
    "BAD_METHOD_DECL_START",
    "BAD_METHOD_PARAMETER_NAME_CHARACTER",
    "BAD_NONWHITESPACE_CHARACTER_IN_EXPLICIT_RESULT_MODE",
    "\"&&\"",
    "\"||\"",
    "\"!||\"",
    "\"!|\"",
    "\"<=\"",
    "\">=\"",
    "\"==\"",
    "\"!=\"",
    "\"<<\"",
    "\">>\"",
    "\"lt\"",
    "\"gt\"",
    "\"le\"",
    "\"ge\"",
    "\"eq\"",
    "\"ne\"",
    "\"def\"",
    "\"in\"",
    "\"-f\"",
    "\"-d\"",
    "\"is\"",
    "\"true\"",
    "\"false\"",
    "NUNARY",
};

// The character tokens of the grammar with their names.
struct Character_token {
    char byte;
    const char* name;
};

const Character_token character_tokens[] = {
    {'<', "'<'"},  {'>', "'>'"}, {'|', "'|'"}, {'&', "'&'"},   {'+', "'+'"}, {'-', "'-'"}, {'*', "'*'"},
    {'/', "'/'"},  {'\\', "'\\\\'"}, {'%', "'%'"}, {'~', "'~'"}, {'!', "'!'"}, {'@', "'@'"}, {'\n', "'\\n'"},
    {'[', "'['"},  {']', "']'"}, {';', "';'"}, {'$', "'$'"},   {'{', "'{'"}, {'}', "'}'"}, {'.', "'.'"},
    {'(', "'('"},  {')', "')'"}, {'^', "'^'"}, {':', "':'"},   {'"', "'\"'"}, {'\'', "'''"},
};

}  // namespace

int zorvel_lex(void* value, Compile_state& state) {
    Lexer lexer(state, static_cast<Token_value*>(value));
    return lexer.next_token();
}

const char* token_name(int token) {
    if (token == Token::END)
        return "$end";
    if (token == Token::ERROR)
        return "error";
    if (token >= Token::EON && token <= Token::NUNARY)
        return named_tokens[token - Token::EON];
    for (const Character_token& character : character_tokens)
        if (token == static_cast<unsigned char>(character.byte))
            return character.name;
    return "$undefined";
}
