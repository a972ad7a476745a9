// Header values: strings, dates and hashes of attributes.
#include "core/header_value.h"

#include <string>

#include <gtest/gtest.h>

#include "classes/data/vdate.h"
#include "core/table.h"
#include "core/vbool.h"
#include "core/vhash.h"
#include "core/vstring.h"
#include "thrown_exception.h"

namespace {

// The string is allocated on the heap, so the returned reference stays valid inside the hash after
// this call.
String& text(const char* t) { return *new String(t, L_CLEAN); }
void put(VHash& hash, const char* name, Value* value) { hash.write_element(text(name), value, false); }

}  // namespace

TEST(HeaderValue, HashGivesValueThenAttributes) {
    // The charset goes in before the value, yet the expected text starts with the value, so the
    // formatter must pick it out by name and not by position.
    VHash type;
    put(type, "charset", new VString(text("UTF-8")));
    put(type, "value", new VString(text("text/html")));
    EXPECT_EQ(std::string(format_header_value(type, L_URI, false, false).flatten()), "text/html; charset=UTF-8");

    VHash cookie;
    put(cookie, "value", new VString(text("abc")));
    // 784111777 seconds after the epoch is 6 November 1994, 08:49:37 GMT. A true attribute prints
    // as its bare name and a false one is left out.
    put(cookie, "expires", new VDate(784111777));
    put(cookie, "path", new VString(text("/")));
    put(cookie, "secure", &VBool::get(true));
    put(cookie, "httponly", &VBool::get(false));
    EXPECT_EQ(std::string(format_header_value(cookie, L_COOKIE, true, true).flatten()),
              "abc; expires=Sun, 06 Nov 1994 08:49:37 GMT; path=/; secure");
    // The same hash with the last argument false loses its true attribute as well, while strings
    // and dates are unaffected.
    EXPECT_EQ(std::string(format_header_value(cookie, L_COOKIE, true, false).flatten()),
              "abc; expires=Sun, 06 Nov 1994 08:49:37 GMT; path=/");
}

TEST(HeaderValue, RefusesWhatIsNeitherStringNorDate) {
    VHash hash;
    put(hash, "x", &VBool::get(true));
    VHash nested;
    // The value is a valid string, so the refusal can come only from the inner attribute. The
    // message names the type of that attribute, hash, and not the boolean it holds.
    put(nested, "value", new VString(text("v")));
    put(nested, "inner", &hash);
    Exception e = thrown_exception([&] { format_header_value(nested, L_AS_IS, false, false); });
    EXPECT_STREQ(e.comment(), "trying to append here neither string nor date (hash)");
}
