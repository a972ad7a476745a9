// The SQL driver manager's checks before a driver is needed, the link cache,
// masking of connection strings, and driver errors coming back through the
// jump buffer of a link operation.
#include <gtest/gtest.h>

#include <cstring>

#include "core/string.h"
#include "core/table.h"
#include "services/sql_driver_manager.h"
#include "services/sql_link.h"
#include "fake_sql_driver.h"
#include "thrown_exception.h"

namespace {

const String& text(const char* value) { return *new String(value, L_CLEAN); }

// A drivers table of rows (protocol, library), without column names.
Table& drivers(std::initializer_list<std::pair<const char*, const char*>> rows) {
    Table& table = *new Table(nullptr, 4);
    for (const auto& row : rows) {
        Table_row& cells = *new Table_row();
        cells.push(&text(row.first));
        cells.push(&text(row.second));
        table.push(&cells);
    }
    return table;
}

struct Failure_case {
    const char* url;
    bool with_table;
    const char* type;
    const char* source;
    const char* comment;
};

TEST(SqlDriverManager, AcquireRefusesWithTheManagersMessages) {
    const Failure_case cases[] = {
        {"mysql://host/db", false, "zorvel.runtime", "mysql://****", "$SQL:drivers table must be defined"},
        {"", false, "zorvel.runtime", nullptr, "$SQL:drivers table must be defined"},
        {"mysql:/host/db", true, "zorvel.runtime", "mysql://****", "connection string must start with protocol://"},
        {"", true, "zorvel.runtime", nullptr, "connection string must start with protocol://"},
        {"pgsql://u:p@host/db", true, "zorvel.runtime", "pgsql://****@host/db", "undefined protocol 'pgsql'"},
        {"empty:///db", true, "zorvel.runtime", nullptr, "driver library column for protocol 'empty' is empty"},
        {"mysql:///db", true, nullptr, "/lib/libmysql.so", "can not open the module"},
    };
    Table& table = drivers({{"sqlite", "/lib/libsqlite.so"}, {"mysql", "/lib/libmysql.so"}, {"empty", ""}});
    for (const Failure_case& c : cases) {
        SCOPED_TRACE(c.url);
        SQL_Driver_manager manager;
        Exception e = thrown_exception(
            [&] { manager.acquire_link(text(c.url), c.with_table ? &table : nullptr, "UTF-8", "/www"); });
        if (c.type)
            EXPECT_STREQ(c.type, e.type());
        else
            EXPECT_EQ(nullptr, e.type());
        if (c.source) {
            ASSERT_NE(nullptr, e.source());
            EXPECT_STREQ(c.source, e.source()->flatten());
        } else
            EXPECT_EQ(nullptr, e.source());
        EXPECT_STREQ(c.comment, e.comment());
    }
}

TEST(SqlDriverManager, MaskUrlHidesTheCredentials) {
    const std::pair<const char*, const char*> cases[] = {
        {"mysql://user:secret@host/db", "mysql://****@host/db"},
        {"mysql://host/db", "mysql://****"},
        {"odbc://a@b:c@host", "odbc://****@host"},
        {"@x://host", "@x://****"},
        {"noprotocol", "noprotocol://****"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.second, SQL_Link::mask_url(text(c.first)).flatten()) << c.first;
}

TEST(SqlDriverManager, ReleasedLinksAreReusedLastFirstWhileConnected) {
    SQL_Driver_manager manager;
    const String& url = text("x://host");
    SQL_Link first, second, closed;
    int handle = 0;
    first.handle = second.handle = &handle;
    manager.release_link(url, first);
    manager.release_link(url, second);
    manager.release_link(url, closed);
    EXPECT_EQ(&second, manager.take_cached_link(url));
    EXPECT_EQ(&first, manager.take_cached_link(url));
    EXPECT_EQ(nullptr, manager.take_cached_link(url));
    EXPECT_EQ(nullptr, manager.take_cached_link(text("y://host")));
}

TEST(SqlDriverManager, DriverErrorsComeBackAsExceptionsWithTheMaskedUrl) {
    Fake_sql_driver driver;
    SQL_Link& link = fake_link(driver, "fake://user:pw@db");

    link.commit();
    EXPECT_EQ(1, driver.commits);
    EXPECT_NE(0, link.time_used);

    Exception e = thrown_exception([&] { link.rollback(); });
    EXPECT_STREQ("sql.connect", e.type());
    ASSERT_NE(nullptr, e.source());
    EXPECT_STREQ("fake://****@db", e.source()->flatten());
    EXPECT_STREQ("rollback refused: 100%s", e.comment());
}

}  // namespace
