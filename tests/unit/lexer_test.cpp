// The script lexer: token streams of source texts (names, calls, expressions,
// declarations, control lines), escapes, comments, positions and the
// lexer's refusals.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/exception.h"
#include "core/vstring.h"
#include "engine/compile_state.h"
#include "engine/compiled_code.h"
#include "engine/tokens.h"
#include "tests/unit/thrown_exception.h"

namespace {

// The text of a STRING token's value, quoted, with its position as
// line:col (counted from 1) when asked.
std::string string_token(const Token_value& value, bool positions) {
    const Compiled_code& code = *value.code;
    std::string out = "STRING(";
    if (code.count() != 3 || code.op_at(0) != LIT_AT)
        return out + "<bad code>)";
    out += static_cast<const VString*>(code.get(2).literal)->string().flatten();
    if (positions) {
        Source_pos pos = code.get(1).position();
        out += "@" + std::to_string(pos.line() + 1) + ":" + std::to_string(pos.column() + 1);
    }
    return out + ")";
}

// Lexes source up to $end (at most limit tokens) and gives the token
// names separated by spaces; an exception's comment ends the stream.
std::string lex_with(Compile_state& state, bool positions = false, int limit = 500) {
    std::string out;
    for (int count = 0; count < limit; count++) {
        Token_value value{};
        int token;
        try {
            token = zorvel_lex(&value, state);
        } catch (const Exception& e) {
            return out + "exception: " + e.comment();
        }
        if (!out.empty())
            out += ' ';
        if (token == Token::STRING)
            out += string_token(value, positions);
        else
            out += token_name(token);
        if (token == Token::END)
            return out;
    }
    return out + " <no end>";
}

std::string lex(const char* source, bool positions = false) {
    Compile_state state(nullptr, nullptr, source, 0);
    return lex_with(state, positions);
}

struct Lex_case {
    const char* source;
    const char* tokens;
};

void expect_streams(const Lex_case* cases, size_t count) {
    for (size_t index = 0; index < count; index++)
        EXPECT_EQ(lex(cases[index].source), cases[index].tokens) << "source: " << cases[index].source;
}

}  // namespace

TEST(Lexer, TextAndLeadingBlanks) {
    const Lex_case cases[] = {
        {"", "$end"},
        {"  \n \t\n", "$end"},
        {"\n\n  hello world", "STRING(hello world) $end"},
        // Trailing LFs are dropped before the end and before an "@" line,
        // a CR stays.
        {"text\n\n", "STRING(text) $end"},
        {"a\r\n", "STRING(a\r) $end"},
        {"text\n\n@next[]", "STRING(text) '@' STRING(next) '[' ']' $end"},
        // Leading blanks of the first body are dropped with the source's.
        {"@main[]\n   hi", "'@' STRING(main) '[' ']' '\\n' STRING(hi) $end"},
    };
    expect_streams(cases, sizeof cases / sizeof cases[0]);
}

TEST(Lexer, Escapes) {
    const Lex_case cases[] = {
        {"^#41", "STRING(A) $end"},
        {"x^#41y", "STRING(xAy) $end"},
        {"^#00", "BAD_HEX_LITERAL $end"},
        {"ab^#00cd", "STRING(ab) BAD_HEX_LITERAL STRING(cd) $end"},
        {"^#4g", "STRING(#4g) $end"},
        {"^#", "STRING(#) $end"},
        {"^[", "STRING([) $end"},
        {"a^$b^^c^;", "STRING(a$b^c;) $end"},
        // Escaped text at the start of the source ends the dropping of blanks.
        {"^$ x", "STRING($ x) $end"},
        {"\n^#41 x", "STRING(A x) $end"},
        // The escaped byte is text even where it would be a token.
        {"$x[a^]b]", "'$' STRING(x) '[' STRING(a]b) ']' $end"},
        {"$x(^)a)", "'$' STRING(x) '(' STRING()a) ')' $end"},
        // A ^ before another byte starts a call.
        {"^x[]", "'^' STRING(x) '[' ']' EON $end"},
        // No escapes in names: the ^ ends the name.
        {"$a^b[]", "'$' STRING(a) EON '^' STRING(b) '[' ']' EON $end"},
    };
    expect_streams(cases, sizeof cases / sizeof cases[0]);
}

TEST(Lexer, VariableNames) {
    const Lex_case cases[] = {
        {"$name. ", "'$' STRING(name) '.' EON STRING( ) $end"},
        {"${name}.", "'$' '{' STRING(name) '}' STRING(.) $end"},
        {"${a b:c}", "'$' '{' STRING(a b) ':' STRING(c) '}' $end"},
        {"$a-b", "'$' STRING(a-b) EON $end"},
        {"$a::b", "'$' STRING(a) ':' EON STRING(:b) $end"},
        {"$a.$b.c", "'$' STRING(a) '.' '$' STRING(b) '.' STRING(c) EON $end"},
        {"$a@~x!", "'$' STRING(a@~x) EON STRING(!) $end"},
        {"$a.[b]c", "'$' STRING(a) '.' '[' STRING(b) ']' STRING(c) EON $end"},
        {"$.[a[1]]", "'$' '.' '[' STRING(a[1]) ']' EON $end"},
        {"$[$x]", "'$' '[' '$' STRING(x) EON ']' EON $end"},
        {"$a", "'$' STRING(a) EON $end"},
    };
    expect_streams(cases, sizeof cases / sizeof cases[0]);
}

TEST(Lexer, Assignments) {
    const Lex_case cases[] = {
        {"$a[b]c", "'$' STRING(a) '[' STRING(b) ']' STRING(c) $end"},
        // Nested brackets in a value are text.
        {"$x[a[b]c]$x", "'$' STRING(x) '[' STRING(a[b]c) ']' '$' STRING(x) EON $end"},
        {"$x[a;$b]", "'$' STRING(x) '[' STRING(a) ';' '$' STRING(b) EON ']' $end"},
        {"$x{a{b}c;d}", "'$' STRING(x) '{' STRING(a{b}c;d) '}' $end"},
        {"$x(1)", "'$' STRING(x) '(' STRING(1) ')' $end"},
        // Code assigned to a name with a [code] part; ${ is a braced name.
        {"$a.[x]{y}", "'$' STRING(a) '.' '[' STRING(x) ']' '{' STRING(y) '}' $end"},
    };
    expect_streams(cases, sizeof cases / sizeof cases[0]);
}

TEST(Lexer, Calls) {
    const Lex_case cases[] = {
        {"^a.b:c(1;2){x;y}[v]z",
         "'^' STRING(a) '.' STRING(b) ':' STRING(c) '(' STRING(1) ';' STRING(2) ')' '{' STRING(x) ';' STRING(y) "
         "'}' '[' STRING(v) ']' EON STRING(z) $end"},
        {"^f[a] [b]", "'^' STRING(f) '[' STRING(a) ']' EON STRING( [b]) $end"},
        {"^f[]^g[]", "'^' STRING(f) '[' ']' EON '^' STRING(g) '[' ']' EON $end"},
        {"^f{a{b}c}", "'^' STRING(f) '{' STRING(a{b}c) '}' EON $end"},
        // A space in a call name is no token of the grammar.
        {"^if (1)", "'^' STRING(if) $undefined '(' STRING(1) ')' EON $end"},
        {"^a-b<c>", "'^' STRING(a-b<c>) $end"},
        {"^a.[x][1]", "'^' STRING(a) '.' '[' STRING(x) ']' '[' STRING(1) ']' EON $end"},
        // A call name ends only at a bracket or a separator.
        {"^x", "'^' STRING(x) $end"},
        {"^a:[x](1)", "'^' STRING(a) ':' '[' STRING(x) ']' '(' STRING(1) ')' EON $end"},
        {"^f[$a.b]", "'^' STRING(f) '[' '$' STRING(a) '.' STRING(b) EON ']' EON $end"},
    };
    expect_streams(cases, sizeof cases / sizeof cases[0]);
}

TEST(Lexer, ExpressionOperators) {
    const Lex_case cases[] = {
        {"$x(!= !|| !| ! && & || | <= << < >= >> > == = -f -d - % * + / ; ~ \\)",
         "'$' STRING(x) '(' \"!=\" \"!||\" \"!|\" '!' \"&&\" '&' \"||\" '|' \"<=\" \"<<\" '<' \">=\" \">>\" '>' "
         "\"==\" $undefined \"-f\" \"-d\" '-' '%' '*' '+' '/' ';' '~' '\\\\' ')' $end"},
        {"$x(a -d)", "'$' STRING(x) '(' STRING(a) \"-d\" ')' $end"},
        {"$x(a - d)", "'$' STRING(x) '(' STRING(a) '-' STRING(d) ')' $end"},
        {"$x(1+(2*3))", "'$' STRING(x) '(' STRING(1) '+' '(' STRING(2) '*' STRING(3) ')' ')' $end"},
        {"$x(a.b,c:d?e)", "'$' STRING(x) '(' STRING(a.b,c:d?e) ')' $end"},
        // In an expression a name ends at "-" and at a backslash.
        {"$x($a-b)", "'$' STRING(x) '(' '$' STRING(a) EON '-' STRING(b) ')' $end"},
        {"$x($a-d)", "'$' STRING(x) '(' '$' STRING(a) EON \"-d\" ')' $end"},
        {"$x($a\\2)", "'$' STRING(x) '(' '$' STRING(a) EON '\\\\' STRING(2) ')' $end"},
        {"^f(1;$a)", "'^' STRING(f) '(' STRING(1) ';' '$' STRING(a) EON ')' EON $end"},
        // Text flushed by an escape counts as text before a blank.
        {"$x(^#41 b)", "'$' STRING(x) '(' STRING(A) STRING(b) ')' $end"},
    };
    expect_streams(cases, sizeof cases / sizeof cases[0]);
}

TEST(Lexer, WordOperators) {
    const Lex_case cases[] = {
        {"$x(x eq y)", "'$' STRING(x) '(' STRING(x) \"eq\" STRING(y) ')' $end"},
        {"$x(x eqy)", "'$' STRING(x) '(' STRING(x) STRING(eqy) ')' $end"},
        {"$x(x et y)", "'$' STRING(x) '(' STRING(x) BAD_STRING_COMPARISON_OPERATOR STRING(y) ')' $end"},
        {"$x(lt gt le ge ne\tnq\nx)",
         "'$' STRING(x) '(' \"lt\" \"gt\" \"le\" \"ge\" \"ne\" BAD_STRING_COMPARISON_OPERATOR STRING(x) ')' $end"},
        {"$x(in a is b)", "'$' STRING(x) '(' \"in\" STRING(a) \"is\" STRING(b) ')' $end"},
        {"$x(in)", "'$' STRING(x) '(' STRING(in) ')' $end"},
        {"$x(def $y)", "'$' STRING(x) '(' \"def\" '$' STRING(y) EON ')' $end"},
        {"$x(def\"a\")", "'$' STRING(x) '(' \"def\" '\"' STRING(a) '\"' ')' $end"},
        {"$x(defx)", "'$' STRING(x) '(' STRING(defx) ')' $end"},
        {"$x(true false)", "'$' STRING(x) '(' \"true\" \"false\" ')' $end"},
        // true and false need nothing after them.
        {"$x(trueness)", "'$' STRING(x) '(' \"true\" STRING(ness) ')' $end"},
        // Only at the start of a text.
        {"$x(aeq b)", "'$' STRING(x) '(' STRING(aeq) STRING(b) ')' $end"},
    };
    expect_streams(cases, sizeof cases / sizeof cases[0]);
}

TEST(Lexer, QuotedText) {
    const Lex_case cases[] = {
        {"$x(\"a $b\" 'c\"d')",
         "'$' STRING(x) '(' '\"' STRING(a ) '$' STRING(b) EON '\"' ''' STRING(c\"d) ''' ')' $end"},
        {"$x(\"a^\"b\")", "'$' STRING(x) '(' '\"' STRING(a\"b) '\"' ')' $end"},
        {"$x(\"(#)\")", "'$' STRING(x) '(' '\"' STRING((#)) '\"' ')' $end"},
        {"$x(\"^f[]\")", "'$' STRING(x) '(' '\"' '^' STRING(f) '[' ']' EON '\"' ')' $end"},
    };
    expect_streams(cases, sizeof cases / sizeof cases[0]);
}

TEST(Lexer, Comments) {
    const Lex_case cases[] = {
        {"#comment\ntext", "STRING(text) $end"},
        {"a\n#comment\nb", "STRING(a\nb) $end"},
        {"#only", "$end"},
        // A "#" not in the first column is text.
        {"a #b", "STRING(a #b) $end"},
        // A "#" line inside a multi-line {...} parameter is dropped.
        {"^f{a\n#drop\nb}", "'^' STRING(f) '{' STRING(a\nb) '}' EON $end"},
        // Expression comments end before the balancing ")" or a newline.
        {"$x(1 # note (a) more)", "'$' STRING(x) '(' STRING(1) ')' $end"},
        {"$x(1 #)", "'$' STRING(x) '(' STRING(1) ')' $end"},
        {"$x(1 #)y", "'$' STRING(x) '(' STRING(1) ')' STRING(y) $end"},
        {"$x(1#c\n+2)", "'$' STRING(x) '(' STRING(1) '+' STRING(2) ')' $end"},
        {"$x(#\n1)", "'$' STRING(x) '(' STRING(1) ')' $end"},
        // Escapes hide a ")" from the comment's end; the comment stays out.
        {"$x(1 # ^) ^#41 b)", "'$' STRING(x) '(' STRING(1) ')' $end"},
        {"$x(1 # a", "'$' STRING(x) '(' STRING(1) $end"},
    };
    expect_streams(cases, sizeof cases / sizeof cases[0]);
}

TEST(Lexer, Declarations) {
    const Lex_case cases[] = {
        {"@main[a;b][c;d]  comment\nbody",
         "'@' STRING(main) '[' STRING(a) ';' STRING(b) ']' '[' STRING(c) ';' STRING(d) ']' STRING(  comment) '\\n' "
         "STRING(body) $end"},
        {"@m[$x]", "'@' STRING(m) '[' BAD_METHOD_PARAMETER_NAME_CHARACTER STRING(x) ']' $end"},
        {"@m\n", "'@' STRING(m) '\\n' $end"},
        {"@m[a\nb", "'@' STRING(m) '[' STRING(a) '\\n' STRING(b) $end"},
        // "@" in the first column outside plain text.
        {"$x[a\n@y]", "'$' STRING(x) '[' STRING(a) BAD_METHOD_DECL_START STRING(y) ']' $end"},
        {"a@b", "STRING(a@b) $end"},
        {"@CLASS\nname\n\n@USE\nfile\n",
         "'@' STRING(CLASS) '\\n' STRING(name) '\\n' '\\n' '@' STRING(USE) '\\n' STRING(file) '\\n' $end"},
    };
    expect_streams(cases, sizeof cases / sizeof cases[0]);
}

TEST(Lexer, ControlLinesWithCrlfLineEnds) {
    EXPECT_EQ(lex("@CLASS\r\nname\r\n\r\n@BASE\r\nbase\r\n@OPTIONS\r\nlocals\r\n@main[]\r\nbody\r\n"),
              "'@' STRING(CLASS) '\\n' STRING(name) '\\n' '\\n' '@' STRING(BASE) '\\n' STRING(base) '\\n' "
              "'@' STRING(OPTIONS) '\\n' STRING(locals) '\\n' '@' STRING(main) '[' ']' '\\n' STRING(body\r) $end");
}

TEST(Lexer, ExplicitResultMode) {
    Compile_state blanks(nullptr, nullptr, "\n ^f[x y] \t\n^g{ ^h[] }\n", 0);
    blanks.explicit_result = true;
    EXPECT_EQ(lex_with(blanks),
              "'^' STRING(f) '[' STRING(x y) ']' EON '^' STRING(g) '{' '^' STRING(h) '[' ']' EON '}' EON $end");

    for (const char* source : {"^f[] x", "^g{ x }", "^#41", "^$"}) {
        Compile_state text(nullptr, nullptr, source, 0);
        text.explicit_result = true;
        EXPECT_NE(lex_with(text).find("BAD_NONWHITESPACE_CHARACTER_IN_EXPLICIT_RESULT_MODE"), std::string::npos)
            << source;
    }
}

TEST(Lexer, PositionsOfTexts) {
    // Tabs move to the next multiple of 8; a newline starts column 1.
    EXPECT_EQ(lex("x\n\t$name", true), "STRING(x\n\t@1:1) '$' STRING(name@2:10) EON $end");
    EXPECT_EQ(lex("@m[]\n  ab^#41 $c", true),
              "'@' STRING(m@1:2) '[' ']' '\\n' STRING(abA @2:3) '$' STRING(c@2:11) EON $end");
    // Text that starts with an escape sits where the ^ is.
    EXPECT_EQ(lex("ab\n  ^#41", true), "STRING(ab\n  A@1:1) $end");
    EXPECT_EQ(lex("$x[a]\n  ^#41z", true), "'$' STRING(x@1:2) '[' STRING(a@1:4) ']' STRING(\n  Az@1:6) $end");
    EXPECT_EQ(lex("$x( ^#41 )", true), "'$' STRING(x@1:2) '(' STRING(A@1:5) ')' $end");
}

TEST(Lexer, LineOffsetAndFileNumberGoIntoPositions) {
    Compile_state state(nullptr, nullptr, "\nab", 300, 10);
    Token_value value{};
    ASSERT_EQ(zorvel_lex(&value, state), Token::STRING);
    Source_pos pos = value.code->get(1).position();
    EXPECT_EQ(pos.file(), 300u);
    EXPECT_EQ(pos.line(), 11u);
    EXPECT_EQ(pos.column(), 0u);
}

TEST(Lexer, StepBackRestoresTheColumn) {
    // After EON the name's last byte is the last one read; the byte that
    // ended the name is read again.
    Compile_state state(nullptr, nullptr, "$ab\ncd", 0);
    EXPECT_EQ(lex_with(state, true, 3), "'$' STRING(ab@1:2) EON <no end>");
    EXPECT_EQ(state.line, 0);
    EXPECT_EQ(state.column, 3);
    EXPECT_EQ(lex_with(state, true), "STRING(\ncd@1:4) $end");

    Compile_state newline(nullptr, nullptr, "x\n$ab\n", 0);
    EXPECT_EQ(lex_with(newline, true, 4), "STRING(x\n@1:1) '$' STRING(ab@2:2) EON <no end>");
    EXPECT_EQ(newline.line, 1);
    EXPECT_EQ(newline.column, 3);
}

TEST(Lexer, EndOfInputRepeats) {
    for (const char* source : {"", "text", "$a", "^f[", "$x(1", "#c", "@m["}) {
        Compile_state state(nullptr, nullptr, source, 0);
        std::string first = lex_with(state);
        ASSERT_EQ(first.substr(first.size() - 4), "$end") << source;
        Token_value value{};
        EXPECT_EQ(zorvel_lex(&value, state), Token::END) << source;
        EXPECT_EQ(zorvel_lex(&value, state), Token::END) << source;
    }
}

TEST(Lexer, StateStackLimits) {
    std::string deep;
    for (int level = 0; level < 50; level++)
        deep += "$[";
    EXPECT_EQ(lex((deep + "x").c_str()).find("exception"), std::string::npos);
    std::string overflow = lex((deep + "$[x").c_str());
    EXPECT_EQ(overflow.substr(overflow.find("exception")), "exception: push_LS: ls_stack overflow");

    Compile_state state(nullptr, nullptr, "", 0);
    Exception e = thrown_exception([&] { state.pop_state(); });
    EXPECT_EQ(e.type(), nullptr);
    EXPECT_STREQ(e.comment(), "pop_LS: ls_stack underflow");
}

TEST(Lexer, ArbitraryBytesEndWithoutCrashOrHang) {
    const char alphabet[] = "$^@#[](){};:.'\"\\- \t\n\rab0=!<>|&~%*+/";
    srand(12345);
    for (int round = 0; round < 3000; round++) {
        std::string source;
        size_t length = static_cast<size_t>(rand() % 40);
        for (size_t index = 0; index < length; index++)
            source += rand() % 8 ? alphabet[rand() % (sizeof alphabet - 1)] : static_cast<char>(1 + rand() % 255);
        // An exact copy, so that a read past the NUL leaves the allocation.
        std::vector<char> exact(source.begin(), source.end());
        exact.push_back(0);
        exact.shrink_to_fit();
        Compile_state state(nullptr, nullptr, exact.data(), 0);
        std::string tokens = lex_with(state, false, static_cast<int>(4 * length + 10));
        bool ended = tokens.size() >= 4 && tokens.substr(tokens.size() - 4) == "$end";
        EXPECT_TRUE(ended || tokens.find("exception: ") != std::string::npos) << source;
        EXPECT_LE(state.source, exact.data() + source.size());
    }
}

TEST(Lexer, TokenNames) {
    EXPECT_STREQ(token_name(Token::END), "$end");
    EXPECT_STREQ(token_name(Token::ERROR), "error");
    EXPECT_STREQ(token_name(Token::UNDEFINED), "$undefined");
    EXPECT_STREQ(token_name(Token::EON), "EON");
    EXPECT_STREQ(token_name(Token::NOT_OR_OR), "\"!||\"");
    EXPECT_STREQ(token_name(Token::WORD_FALSE), "\"false\"");
    EXPECT_STREQ(token_name(Token::NUNARY), "NUNARY");
    EXPECT_STREQ(token_name('\\'), "'\\\\'");
    EXPECT_STREQ(token_name('\n'), "'\\n'");
    EXPECT_STREQ(token_name('\''), "'''");
    EXPECT_STREQ(token_name('='), "$undefined");
    EXPECT_EQ(Token::NUNARY, 289);
}
