// The form object parses its fields again once the client charset changed.
#include "classes/web/vform.h"

#include <string>

#include <gtest/gtest.h>

#include "charset_test_support.h"
#include "core/charset.h"
#include "engine/cgi_request.h"

TEST(Form, FieldsAreParsedAgainInTheNewClientCharset) {
    Charset_context charsets;
    Cgi_request request_info = {};
    request_info.method = "GET";
    request_info.query_string = "x=%E0";
    VForm form(charsets, request_info);
    String name("x", L_CLEAN);
    EXPECT_EQ(std::string(form.read_element(name)->to_string()->flatten()), "\xE0");
    // The read above has already parsed the fields; the new client charset makes the next read
    // parse them again, and byte 0xE0 becomes U+0430, which is D0 B0 in UTF-8.
    charsets.client = &test_cyrillic_charset();
    EXPECT_EQ(std::string(form.read_element(name)->to_string()->flatten()), "\xD0\xB0");
}
