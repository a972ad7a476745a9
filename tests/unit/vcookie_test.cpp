// Set-Cookie headers of the cookie object: the default expiry of settings
// and deletions, attribute order and the order of the headers.
#include "classes/web/vcookie.h"

#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "charset_test_support.h"
#include "core/charset.h"
#include "core/exception.h"
#include "core/vhash.h"
#include "core/vstring.h"
#include "engine/cgi_request.h"
#include "engine/front_end.h"

namespace {

String& text(const char* t) { return *new String(t, L_CLEAN); }

// Builds the hash form of a cookie, in which the value and the expiry are named elements beside
// the other attributes. Elements go in in list order.
VHash& attributes(std::initializer_list<std::pair<const char*, Value*>> elements) {
    VHash& hash = *new VHash();
    for (auto& element : elements)
        hash.modifiable_hash().put(String::Chars(element.first, 0), element.second);
    return hash;
}

// The headers send_headers writes in CGI mode.
std::string sent_headers(VCookie& cookie) {
    // front_state is global to the test program, so the old mode is put back before returning.
    bool cgi_mode = front_state.cgi_mode;
    front_state.cgi_mode = true;
    testing::internal::CaptureStdout();
    cookie.send_headers(&front_context);
    fflush(stdout);
    std::string output = testing::internal::GetCapturedStdout();
    front_state.cgi_mode = cgi_mode;
    return output;
}

// Seconds from now to the GMT date text.
long seconds_until(const std::string& date) {
    // Zeroed because strptime sets just the fields its format names; timegm then reads them as
    // GMT, independent of the local time zone.
    struct tm broken = {};
    EXPECT_TRUE(strptime(date.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &broken)) << date;
    return static_cast<long>(timegm(&broken) - time(nullptr));
}

// The outer parentheses make each use a capture group, found[1] and found[2] in the matches below.
const char date_pattern[] = "([A-Z][a-z]{2}, \\d{2} [A-Z][a-z]{2} \\d{4} \\d{2}:\\d{2}:\\d{2} GMT)";

// The cookie is declared last because it is built from the other two. It also sees later changes
// to them, which the charset test relies on.
struct Cookies : testing::Test {
    Charset_context charsets;
    Cgi_request request_info = {};
    VCookie cookie{charsets, request_info};
};

}  // namespace

TEST_F(Cookies, SettingAndDeletingGetExpiryNinetyDaysAheadAndBack) {
    cookie.write_element(text("sid"), new VString(text("abc")), false);
    cookie.write_element(text("old"), new VString(text("")), false);
    std::string headers = sent_headers(cookie);
    std::smatch found;
    // The whole output has to match, so this also fixes the order of the headers to the order of
    // assignment. An empty value means deletion and gets a date in the past.
    ASSERT_TRUE(std::regex_match(headers, found,
                                 std::regex(std::string("Set-Cookie: sid=abc; expires=") + date_pattern +
                                            "; path=/\nSet-Cookie: old=; expires=" + date_pattern + "; path=/\n")))
        << headers;
    // The clock may tick between sending and checking, hence the margin of 2 seconds around 90 *
    // 86400 = 7776000.
    EXPECT_NEAR(seconds_until(found[1]), 90L * 86400, 2);
    EXPECT_NEAR(seconds_until(found[2]), -90L * 86400, 2);
}

TEST_F(Cookies, ExpiryInDaysComesBeforeFurtherAttributesAndPath) {
    cookie.write_element(text("sid"),
                         &attributes({{"value", new VString(text("abc"))},
                                      {"expires", new VString(text("1.5"))},
                                      {"domain", new VString(text("example.org"))}}),
                         false);
    std::string headers = sent_headers(cookie);
    std::smatch found;
    ASSERT_TRUE(std::regex_match(headers, found,
                                 std::regex(std::string("Set-Cookie: sid=abc; expires=") + date_pattern +
                                            "; domain=example.org; path=/\n")))
        << headers;
    // The expiry counts in days and may have a fraction: 1.5 * 86400 = 129600 seconds.
    EXPECT_NEAR(seconds_until(found[1]), 129600, 2);
}

TEST_F(Cookies, DeletionKeepsGivenAttributesButNotTheValue) {
    cookie.write_element(text("sid"),
                         &attributes({{"value", new VString(text(""))},
                                      {"expires", new VString(text("session"))},
                                      {"path", new VString(text("/app"))}}),
                         false);
    // "session" drops the expires attribute altogether, even the past date a deletion gets by
    // default, and the given path replaces "/".
    EXPECT_EQ(sent_headers(cookie), "Set-Cookie: sid=; path=/app\n");
}

TEST_F(Cookies, ClientCookiesAreReadAgainAfterACharsetChange) {
    request_info.cookie = "a=1";
    EXPECT_EQ(std::string(cookie.read_element(text("a"))->to_string()->flatten()), "1");
    request_info.cookie = "a=2";
    // Still 1: the header was parsed at the first read, and a new request text alone does not
    // start another parse. Changing the client charset does.
    EXPECT_EQ(std::string(cookie.read_element(text("a"))->to_string()->flatten()), "1");
    charsets.client = &test_cyrillic_charset();
    EXPECT_EQ(std::string(cookie.read_element(text("a"))->to_string()->flatten()), "2");
}

// An expiry before the epoch fails where the script assigns it, and the
// cookie is neither set nor deleted; a past expiry after the epoch is fine.
TEST_F(Cookies, ExpiryBeforeTheEpochIsRefusedWhenAssigned) {
    try {
        // 30000 days is about 82 years, which reaches back before 1970.
        cookie.write_element(text("sid"),
                             &attributes({{"value", new VString(text("abc"))}, {"expires", new VString(text("-30000"))}}),
                             false);
        FAIL() << "no exception";
    } catch (const Exception& exception) {
        EXPECT_STREQ(exception.type(), "date.range");
        EXPECT_STREQ(exception.comment(), "invalid datetime");
    }
    EXPECT_EQ(cookie.read_element(text("sid")), nullptr);
    EXPECT_EQ(sent_headers(cookie), "");
    // Three days ago is past but after the epoch, so it is accepted, and the value abc is still
    // sent.
    cookie.write_element(text("sid"),
                         &attributes({{"value", new VString(text("abc"))}, {"expires", new VString(text("-3"))}}),
                         false);
    EXPECT_NE(sent_headers(cookie).find("Set-Cookie: sid=abc; expires="), std::string::npos);
}
