// The MIME type of a file name: the extension, lower-cased, looked up in the
// $MAIN:MIME-TYPES table as the request configuration found it.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "classes/data/vtable.h"
#include "core/string.h"
#include "core/table.h"
#include "engine/cgi_request.h"
#include "engine/request.h"
#include "engine/stateless_class.h"
#include "thrown_exception.h"

namespace {

const String& text(const char* value) { return *new String(value, L_CLEAN); }

// A null second value gives a row of one cell instead of two, so {"png", nullptr} has an extension
// but no type cell at all.
Table& mime_table(std::initializer_list<std::pair<const char*, const char*>> rows) {
    Table& table = *new Table(nullptr, 0);
    for (const auto& row : rows) {
        Table_row& cells = *new Table_row();
        cells.push(&text(row.first));
        if (row.second)
            cells.push(&text(row.second));
        table.push(&cells);
    }
    return table;
}

class MimeTypes : public ::testing::Test {
protected:
    Cgi_request cgi{};
    Request* request = nullptr;

    void SetUp() override { request = new Request(nullptr, cgi, L_AS_IS); }

    // The table has to be in MAIN before configure_request runs, because that call picks the
    // setting up; type_of does not see a table written later.
    void configure_with(Table& table) {
        request->main_class()->write_element(text("MIME-TYPES"), new VTable(table), false);
        request->configure_request();
    }
    const char* type_of(const char* name) { return request->content_type_for(text(name)).flatten(); }
};

TEST_F(MimeTypes, ExtensionLowerCasedAndLookedUp) {
    configure_with(mime_table({{"png", "image/png"}, {"pdf", "application/pdf"}, {"gz", "application/gzip"}}));
    // Just the text after the last dot counts: "archive.tar.gz" is looked up as "gz", and the dot
    // in "dir.d" does not matter. An extension without a row, a name without a dot and a name
    // ending in a dot all fall back to application/octet-stream.
    const std::pair<const char*, const char*> cases[] = {
        {"picture.png", "image/png"},
        {"x.PNG", "image/png"},
        {"dir.d/report.pdf", "application/pdf"},
        {"archive.tar.gz", "application/gzip"},
        {"notes.txt", "application/octet-stream"},
        {"no_extension", "application/octet-stream"},
        {"trailing.", "application/octet-stream"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.second, type_of(c.first)) << c.first;
}

TEST_F(MimeTypes, WithoutTableEverythingIsOctetStream) {
    request->configure_request();
    EXPECT_STREQ("application/octet-stream", type_of("picture.png"));
}

TEST_F(MimeTypes, LaterChangesOfTheSettingAreNotSeen) {
    configure_with(mime_table({{"png", "image/png"}}));
    // This replaces the setting after configure_with has already run, so the lookup below must
    // still answer from the first table.
    request->main_class()->write_element(text("MIME-TYPES"), new VTable(mime_table({{"png", "image/x-other"}})),
                                         false);
    EXPECT_STREQ("image/png", type_of("a.png"));
}

TEST_F(MimeTypes, RowWithoutTypeIsRefused) {
    configure_with(mime_table({{"png", nullptr}}));
    // The table is configured outside the lambda, so the test also fixes when the refusal comes:
    // at the lookup that hits the short row, not while configuring.
    Exception e = thrown_exception([&] { type_of("a.png"); });
    EXPECT_STREQ("MIME-TYPES table column elements must not be empty", e.comment());
}

}  // namespace
