// Escaping by language: every special character of each language, whitespace
// collapsing at the start, across runs and after escapes, runs that cross
// rope leaves and pieces, the charset-dependent rules (uri, json, cookie,
// mail-header), the client-text entry point and the failures.
#include "core/untaint.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/charset.h"
#include "core/cord/cord.h"
#include "core/string.h"
#include "services/sql_link.h"
#include "fake_sql_driver.h"
#include "string_test_support.h"
#include "thrown_exception.h"

namespace {

std::string text_of_chars(const String::Chars& chars) {
    return std::string(CORD_to_const_char_star(chars.body(), chars.length()), chars.length());
}

std::string untainted(const String& s, Language tainted_language, const Charset_context* context = nullptr) {
    return text_of_chars(String::untaint(s, tainted_language, nullptr, context));
}

// A copy of text in collected memory, which Strings may link.
const char* kept(const std::string& text) { return safe_strdup(text.c_str()); }

// ---------------------------------------------------------------------------
// Each language's characters, without a charset context.

struct Language_case {
    const char* what;
    Language language;
    const char* input;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const Language_case& c) { return out << c.what; }

class UntaintLanguage : public ::testing::TestWithParam<Language_case> {};

// Tainted text untainted in the language and clean text forced into it give
// the same escaping.
TEST_P(UntaintLanguage, TaintedAndForcedTextIsEscaped) {
    const Language_case& c = GetParam();
    EXPECT_EQ(untainted(String(c.input, L_TAINTED), c.language), c.expected);
    EXPECT_EQ(text_of_chars(String::escape_forced(String(c.input, L_CLEAN), c.language)), c.expected);
}

const Language_case language_cases[] = {
    {"clean_unchanged", L_CLEAN, "<a & 'b'>\r\n\\", "<a & 'b'>\r\n\\"},
    {"as_is_unchanged", L_AS_IS, "<a & 'b'>\r\n\\", "<a & 'b'>\r\n\\"},
    {"tainted_unchanged", L_TAINTED, "<a & 'b'>", "<a & 'b'>"},

    {"file_spec_specials", L_FILE_SPEC, "*?'\"<>|:\\", "_2A_3F_27_22_3C_3E_7C_3A_5C"},
    {"file_spec_path_kept", L_FILE_SPEC, "dir/a.b-c_d ~%&", "dir/a.b-c_d ~%&"},

    {"html_specials", L_HTML, "&<>\"'", "&amp;&lt;&gt;&quot;&#39;"},
    {"html_others_kept", L_HTML, "a/b\\c\n\x01\xD0\x96", "a/b\\c\n\x01\xD0\x96"},

    {"xml_specials", L_XML, "\"&'<>", "&quot;&amp;&apos;&lt;&gt;"},
    {"xml_whitespace_kept", L_XML, "\t\n\r ", "\t\n\r "},
    {"xml_control_bytes", L_XML, "a\x01\x08\x0B\x0C\x1F" "b", "a!!!!!b"},

    {"js_specials", L_JS, "\r\n'\\\"", "\\r\\n\\'\\\\\\\""},
    {"js_angle_brackets", L_JS, "</script>", "\\x3C/script\\x3E"},
    {"js_byte_ff", L_JS, "a\xFF", "a\\\xFF"},
    {"js_line_separators", L_JS, "\xE2\x80\xA8" "a\xE2\x80\xA9", "\\u2028a\\u2029"},
    {"js_other_e2_sequences_kept", L_JS, "\xE2\x82\xAC\xE2\x80" "a\xE2" "b", "\xE2\x82\xAC\xE2\x80" "a\xE2" "b"},
    {"js_separator_after_held_bytes", L_JS, "\xE2\xE2\x80\xA8\xE2\x80\xE2\x80\xA9", "\xE2\\u2028\xE2\x80\\u2029"},
    {"js_held_bytes_at_run_end", L_JS, "a\xE2\x80", "a\xE2\x80"},

    {"json_specials", L_JSON, "\f\t\n\b\r\"/\\", "\\f\\t\\n\\b\\r\\\"\\/\\\\"},
    {"json_apostrophe_and_utf8_kept", L_JSON, "'\xD0\x96", "'\xD0\x96"},
    {"json_other_control_bytes", L_JSON, "\x01\x0B\x1F", "\\u0001\\u000B\\u001F"},

    {"uri_kept", L_URI, "azAZ09_-./*", "azAZ09_-./*"},
    {"uri_escaped", L_URI, " ~?&=%+:#", "%20%7E%3F%26%3D%25%2B%3A%23"},
    {"uri_bytes_above_ascii", L_URI, "\xD0\x96", "%D0%96"},

    {"regex_specials", L_REGEX, "\\^$.[]|()?*+{}-", "\\\\\\^\\$\\.\\[\\]\\|\\(\\)\\?\\*\\+\\{\\}\\-"},
    {"regex_comment_and_whitespace", L_REGEX, "# \t\n\v\f\r", "\\#\\x20\\x09\\x0A\\x0B\\x0C\\x0D"},
    {"regex_others_kept", L_REGEX, "a/b,<'\"", "a/b,<'\""},

    {"zorvel_code_carets", L_ZORVEL_CODE, "^$;@()[]{}:\"", "^^^$^;^@^(^)^[^]^{^}^:^\""},
    {"zorvel_code_byte_escapes", L_ZORVEL_CODE, "'#41", "^#27^#2341"},
    {"zorvel_code_others_kept", L_ZORVEL_CODE, "a/b\\ <", "a/b\\ <"},

    {"http_header_line_breaks", L_HTTP_HEADER, "a\r\nb\n", "a  b "},
    {"mail_header_without_context", L_MAIL_HEADER, "a\r\n\xD0\x96 <x>", "a  \xD0\x96 <x>"},
    {"cookie_without_context", L_COOKIE, "a\r\nb;= %", "a  b;= %"},
};

INSTANTIATE_TEST_SUITE_P(Untaint, UntaintLanguage, ::testing::ValuesIn(language_cases),
                         [](const ::testing::TestParamInfo<Language_case>& info) { return info.param.what; });

// A NUL can stand in a body only where a computed rope leaf makes it; regex
// writes it as an escape instead of cutting the text there. The computed leaf
// is read through the cursor's function window.
TEST(UntaintRegex, NulFromComputedLeafIsEscaped) {
    static const char text[] = "a\0b";
    CORD rope = CORD_from_fn([](size_t i, void*) { return text[i]; }, nullptr, 3);
    String s(String::Chars(rope), L_TAINTED);
    EXPECT_EQ(untainted(s, L_REGEX), "a\\x00b");
}

// ---------------------------------------------------------------------------
// Whitespace collapsing.

struct Collapse_case {
    const char* what;
    std::vector<Text_run> runs;
    Language tainted_language;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const Collapse_case& c) { return out << c.what; }

class UntaintCollapse : public ::testing::TestWithParam<Collapse_case> {};

TEST_P(UntaintCollapse, Untaint) {
    const Collapse_case& c = GetParam();
    EXPECT_EQ(untainted(string_of(c.runs), c.tainted_language), c.expected);
}

const Collapse_case collapse_cases[] = {
    {"clean_collapses_tainted_escaped", {{"a  b", L_CLEAN}, {"<x>", L_TAINTED}}, L_OPTIMIZED_HTML, "a b&lt;x&gt;"},
    {"leading_whitespace_dropped", {{" \n\ta", L_CLEAN}}, L_OPTIMIZED_HTML, "a"},
    {"plain_html_keeps_spaces", {{"  a  b", L_CLEAN}, {"  <", L_TAINTED}}, L_HTML, "  a  b  &lt;"},
    {"first_whitespace_of_a_run_kept", {{"a \n\t b ", L_CLEAN}}, L_OPTIMIZED_AS_IS, "a b "},
    {"whitespace_run_spans_runs", {{"a ", L_CLEAN}, {" \n", L_TAINTED}, {" b", L_CLEAN}}, L_OPTIMIZED_AS_IS, "a b"},
    {"escape_ends_whitespace_run", {{" a ", L_CLEAN}, {"<", L_TAINTED}, {"  b", L_CLEAN}}, L_OPTIMIZED_HTML,
     "a &lt; b"},
    {"xml_replacement_ends_whitespace_run", {{" \x01  a", L_TAINTED}}, L_OPTIMIZED_XML, "! a"},
    {"cr_is_no_whitespace", {{"a\r\r  b \r c", L_CLEAN}}, L_OPTIMIZED_AS_IS, "a\r\r b \r c"},
    // A line comment of inline script swallows the next line once the line
    // break is collapsed into the space before it.
    {"line_break_after_space_dropped", {{"// c \ncode()", L_CLEAN}}, L_OPTIMIZED_HTML, "// c code()"},
    // A run without the bit starts with the flag clear and does not set it,
    // so the collapsed run after it keeps its first space.
    {"uncollapsed_run_then_collapsed", {{"a ", L_AS_IS}, {" \t b", L_CLEAN}}, L_OPTIMIZED_HTML, "a  b"},
    {"stored_bit_kept_for_tainted_as_is", {{"  ", L_CLEAN}, {"  <x>  ", L_OPTIMIZED_HTML}}, L_AS_IS,
     "   &lt;x&gt; "},
    {"mail_header_never_collapsed", {{"a ", L_CLEAN}, {"  b", L_MAIL_HEADER}}, L_OPTIMIZED_HTML, "a   b"},
};

INSTANTIATE_TEST_SUITE_P(Untaint, UntaintCollapse, ::testing::ValuesIn(collapse_cases),
                         [](const ::testing::TestParamInfo<Collapse_case>& info) { return info.param.what; });

TEST(UntaintCollapse, ForcedLanguageWithTheBitCollapsesEverything) {
    String s = string_of({{"  a  ", L_AS_IS}, {"<  >", L_TAINTED}});
    EXPECT_EQ(text_of_chars(String::escape_forced(s, L_OPTIMIZED_HTML)), "a &lt; &gt;");
}

// Tainted text appended in optimized-html keeps that letter, so it is
// escaped and collapsed whatever language the page is later untainted in.
TEST(UntaintCollapse, AppendedLetterWithTheBitKeepsCollapsing) {
    String page;
    String("  <a>  b", L_TAINTED).append_into(page, L_OPTIMIZED_HTML);
    EXPECT_EQ(untainted(page, L_AS_IS), "&lt;a&gt; b");
}

// ---------------------------------------------------------------------------
// Runs over rope leaves: the cursor must stay on each run's first character
// whether a rule reads in place or cuts a piece, and pieces must be cut at
// the run's offset, also from a body that was flattened under its language
// rope.

TEST(UntaintRuns, PiecesAndInPlaceRunsStayAligned) {
    std::string long_a(300, 'a');
    std::string long_b(140, 'b');
    String s = string_of({{kept(long_a), L_CLEAN},
                          {"a b/\xD0\x96", L_URI},
                          {"<&>", L_HTML},
                          {kept(long_b + "?"), L_TAINTED},
                          {"c:d", L_URI},
                          {kept(long_a + "\"'"), L_JS},
                          {"x\r\ny", L_HTTP_HEADER}});
    std::string expected = long_a + "a%20b/%D0%96" + "&lt;&amp;&gt;" + long_b + "?" + "c%3Ad" + long_a +
                           "\\\"\\'" + "x  y";
    EXPECT_EQ(untainted(s, L_AS_IS), expected);
    s.flatten();
    EXPECT_EQ(untainted(s, L_AS_IS), expected);
}

TEST(UntaintRuns, TaintedRunsTakeTheCallersLanguage) {
    String s = string_of({{"<b>", L_CLEAN}, {"<i>", L_TAINTED}, {"<u>", L_AS_IS}, {"<p>", L_TAINTED}});
    EXPECT_EQ(untainted(s, L_HTML), "<b>&lt;i&gt;<u>&lt;p&gt;");
    EXPECT_EQ(untainted(s, L_URI), "<b>%3Ci%3E<u>%3Cp%3E");
}

TEST(UntaintRuns, EmptySourceGivesEmptyResult) {
    EXPECT_TRUE(String::untaint(String(), L_HTML, nullptr, nullptr).is_empty());
    EXPECT_TRUE(String::escape_forced(String(), L_SQL).is_empty());
    EXPECT_TRUE(String::untaint(String("  ", L_CLEAN), L_OPTIMIZED_HTML, nullptr, nullptr).is_empty());
}

// escape_forced ignores the text's own languages: a clean colon in a file
// name is escaped too.
TEST(UntaintForced, EveryCharacterTakesTheLanguage) {
    EXPECT_EQ(text_of_chars(String::escape_forced(String("c:x", L_CLEAN), L_FILE_SPEC)), "c_3Ax");
    String s = string_of({{"c:", L_CLEAN}, {"x?", L_TAINTED}, {"<", L_HTML}, {"*", L_AS_IS}});
    EXPECT_EQ(text_of_chars(String::escape_forced(s, L_FILE_SPEC)), "c_3Ax_3F_3C_2A");
}

// ---------------------------------------------------------------------------
// Failures.

TEST(UntaintSql, WithoutConnectionFailsAfterTheWalk) {
    const char* message = "untaint in SQL language failed - no connection specified";
    // Nothing after the failing run is escaped: the letter after it has no
    // rule and would end the process.
    String s = string_of({{"select ", L_CLEAN}, {"x", L_TAINTED}, {"y", keep_appended}});
    Exception e = thrown_exception([&] { String::untaint(s, L_SQL, nullptr, nullptr); });
    EXPECT_STREQ(e.comment(), message);
    EXPECT_EQ(e.type(), nullptr);
    EXPECT_EQ(Exception_source_peek::raw_source(e), nullptr);

    Exception forced = thrown_exception([&] { String::escape_forced(String("x", L_CLEAN), L_SQL); });
    EXPECT_STREQ(forced.comment(), message);
}

TEST(UntaintSql, DriverExceptionPassesUnchanged) {
    Fake_sql_driver driver;
    driver.refuse_quote = true;
    SQL_Link& link = fake_link(driver, "fake://db");
    Exception e = thrown_exception([&] { String::untaint(String("x", L_TAINTED), L_SQL, &link, nullptr); });
    EXPECT_STREQ(e.type(), "sql.connect");
    EXPECT_STREQ(e.comment(), "quote refused");
}

TEST(UntaintDeathTest, UnknownLetterAbortsWithItsValue) {
    EXPECT_DEATH(String::escape_forced(String("x", L_CLEAN), Language(0xFF)), "unknown untaint language #255");
    EXPECT_DEATH(untainted(String("x", L_TAINTED), keep_appended), "unknown untaint language #127");
}

// ---------------------------------------------------------------------------
// The rules that depend on the charsets of a context.

enum Context_kind { UTF8_CONTEXT, EIGHT_BIT_CLIENT, EIGHT_BIT_MAIL };

struct Charset_case {
    const char* what;
    Language language;
    Context_kind context;
    const char* input;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const Charset_case& c) { return out << c.what; }

Charset_context& context_of(Context_kind kind) {
    auto* context = new Charset_context();
    if (kind == EIGHT_BIT_CLIENT)
        context->client = const_cast<Charset*>(&eight_bit_charset());
    if (kind == EIGHT_BIT_MAIL)
        context->mail = const_cast<Charset*>(&eight_bit_charset());
    return *context;
}

class UntaintCharset : public ::testing::TestWithParam<Charset_case> {};

TEST_P(UntaintCharset, Untaint) {
    const Charset_case& c = GetParam();
    EXPECT_EQ(untainted(String(c.input, L_TAINTED), c.language, &context_of(c.context)), c.expected);
}

const Charset_case charset_cases[] = {
    {"uri_transcoded_to_8bit_client", L_URI, EIGHT_BIT_CLIENT, "\xD0\x96 ~", "%C6%20%7E"},
    {"uri_utf8_client", L_URI, UTF8_CONTEXT, "\xD0\x96 ~", "%D0%96%20%7E"},

    {"json_8bit_client_escapes_code_points", L_JSON, EIGHT_BIT_CLIENT, "\xD0\x96\"/\x01'",
     "\\u0416\\\"\\/\\u0001'"},
    {"json_8bit_client_surrogate_pair", L_JSON, EIGHT_BIT_CLIENT, "\xF0\x9F\x98\x80", "\\uD83D\\uDE00"},
    {"json_utf8_client_keeps_utf8", L_JSON, UTF8_CONTEXT, "\xD0\x96\"", "\xD0\x96\\\""},

    {"cookie_percent_escapes", L_COOKIE, UTF8_CONTEXT, "a b;\r\xD0\x96", "a%20b%3B%0D%u0416"},

    {"mail_name_and_address", L_MAIL_HEADER, UTF8_CONTEXT, "\xD0\x96 \xD0\x96 <a@b>",
     "=?UTF-8?Q?=D0=96_=D0=96?= <a@b>"},
    {"mail_two_names", L_MAIL_HEADER, UTF8_CONTEXT, "\xD0\x96, \xD0\x96", "=?UTF-8?Q?=D0=96?=, =?UTF-8?Q?=D0=96?="},
    {"mail_address_closing_word_copied", L_MAIL_HEADER, UTF8_CONTEXT, "\xD0\x96<a \xD0\x96>",
     "=?UTF-8?Q?=D0=96?=<a \xD0\x96>"},
    {"mail_quote_closes_word", L_MAIL_HEADER, UTF8_CONTEXT, "\xD0\x96\"x\"", "=?UTF-8?Q?=D0=96?=\"x\""},
    {"mail_word_characters", L_MAIL_HEADER, UTF8_CONTEXT, "\xD0\x96!*+-/aZ9=?_.",
     "=?UTF-8?Q?=D0=96!*+-/aZ9=3D=3F=5F=2E?="},
    {"mail_ascii_unchanged", L_MAIL_HEADER, UTF8_CONTEXT, "a=?b_ <c>", "a=?b_ <c>"},
    {"mail_line_breaks_outside_word", L_MAIL_HEADER, UTF8_CONTEXT, "a\r\nb", "a  b"},
    {"mail_line_breaks_inside_word", L_MAIL_HEADER, UTF8_CONTEXT, "\xD0\x96\r\nb", "=?UTF-8?Q?=D0=96__b?="},
    {"mail_tab_before_address", L_MAIL_HEADER, UTF8_CONTEXT, "\xD0\x96\t<a>", "=?UTF-8?Q?=D0=96?=\t<a>"},
    {"mail_blanks_and_breaks_before_address", L_MAIL_HEADER, UTF8_CONTEXT, "\xD0\x96 \r\n <a>",
     "=?UTF-8?Q?=D0=96?=    <a>"},
    {"mail_line_break_never_closes", L_MAIL_HEADER, UTF8_CONTEXT, "\xD0\x96\n<a>", "=?UTF-8?Q?=D0=96_?=<a>"},
    // An address reached outside a word is not protected.
    {"mail_address_outside_word", L_MAIL_HEADER, UTF8_CONTEXT, "<\xD0\x96>", "<=?UTF-8?Q?=D0=96=3E?="},
    {"mail_charset_name", L_MAIL_HEADER, EIGHT_BIT_MAIL, "\xC6", "=?ZV-STRING-TEST?Q?=C6?="},
};

INSTANTIATE_TEST_SUITE_P(Untaint, UntaintCharset, ::testing::ValuesIn(charset_cases),
                         [](const ::testing::TestParamInfo<Charset_case>& info) { return info.param.what; });

// ---------------------------------------------------------------------------
// Client text.

TEST(UntaintToClient, EscapesThenTranscodesToTheClient) {
    String s = string_of({{"\xD0\x96 ", L_CLEAN}, {"<\xD0\x96>", L_TAINTED}});
    size_t length = 0;
    const char* text = String::untaint_to_client_cstr(s, L_HTML, &context_of(EIGHT_BIT_CLIENT), &length);
    EXPECT_EQ(std::string(text), "\xC6 &lt;\xC6&gt;");
    EXPECT_EQ(length, 11u);

    // uri escapes are ASCII, which the second transcoding leaves alone.
    String uri("\xD0\x96", L_TAINTED);
    EXPECT_STREQ(String::untaint_to_client_cstr(uri, L_URI, &context_of(EIGHT_BIT_CLIENT)), "%C6");
}

TEST(UntaintToClient, WithoutTranscodingAndEmpty) {
    String s("\xD0\x96<", L_TAINTED);
    EXPECT_STREQ(String::untaint_to_client_cstr(s, L_HTML, nullptr), "\xD0\x96&lt;");
    EXPECT_STREQ(String::untaint_to_client_cstr(s, L_HTML, &context_of(UTF8_CONTEXT)), "\xD0\x96&lt;");
    size_t length = 1;
    EXPECT_STREQ(String::untaint_to_client_cstr(String(), L_HTML, nullptr, &length), "");
    EXPECT_EQ(length, 0u);
}

}  // namespace
