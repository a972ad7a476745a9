// The SQL driver manager's checks on the drivers table and the connection
// string, loading driver libraries and their refusals, the link cache with
// ping and expiry, masking of connection strings, and driver errors coming
// back through the jump buffer of a link operation.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "core/string.h"
#include "core/table.h"
#include "services/sql_driver_manager.h"
#include "services/sql_link.h"
#include "fake_sql_driver.h"
#include "thrown_exception.h"

namespace {

const String& text(const char* value) { return *new String(value, L_CLEAN); }

struct Driver_row {
    const char* protocol;
    std::string library;
    const char* client;  // null: the row has no third cell
};

// A drivers table of rows (protocol, library, client), without column names.
Table& drivers(std::initializer_list<Driver_row> rows) {
    Table& table = *new Table(nullptr, 4);
    for (const Driver_row& row : rows) {
        Table_row& cells = *new Table_row();
        cells.push(&text(row.protocol));
        cells.push(new String(safe_strdup(row.library.c_str()), L_CLEAN));
        if (row.client)
            cells.push(&text(row.client));
        table.push(&cells);
    }
    return table;
}

std::string test_driver(const char* name) { return std::string(ZORVEL_TEST_DRIVER_DIR "/lib") + name + ".so"; }

struct Failure_case {
    const char* url;
    bool with_table;
    const char* type;
    std::string source;  // "": none
    const char* comment;
};

TEST(SqlDriverManager, AcquireRefusesWithTheManagersMessages) {
    const Failure_case cases[] = {
        {"mysql://host/db", false, "zorvel.runtime", "mysql://****", "$SQL:drivers table must be defined"},
        {"", false, "zorvel.runtime", "", "$SQL:drivers table must be defined"},
        {"mysql:/host/db", true, "zorvel.runtime", "mysql://****", "connection string must start with protocol://"},
        {"", true, "zorvel.runtime", "", "connection string must start with protocol://"},
        {"pgsql://u:p@host/db", true, "zorvel.runtime", "pgsql://****@host/db", "undefined protocol 'pgsql'"},
        {"empty:///db", true, "zorvel.runtime", "", "driver library column for protocol 'empty' is empty"},
        {"mysql:///db", true, nullptr, "/nowhere/libmysql.so", "file not found"},
        {"nocreate://db", true, nullptr, test_driver("zorvel-test-no-create"), "function 'create' was not found"},
        {"old://db", true, nullptr, test_driver("zorvel-test-version-9"),
         "driver implements API version 0x0009 not equal to 0x000A"},
        {"noclient://db", true, nullptr, test_driver("zorvel-test-no-client"),
         "driver failed to initialize client library 'unspecifed', client library refused"},
        {"emptyclient://db", true, nullptr, test_driver("zorvel-test-no-client"),
         "driver failed to initialize client library 'unspecifed', client library refused"},
        {"client://db", true, nullptr, test_driver("zorvel-test-no-client"),
         "driver failed to initialize client library '/x/libclient.so', client library refused"},
    };
    Table& table = drivers({{"sqlite", "/nowhere/libsqlite.so", nullptr},
                            {"mysql", "/nowhere/libmysql.so", nullptr},
                            {"empty", "", nullptr},
                            {"nocreate", test_driver("zorvel-test-no-create"), nullptr},
                            {"old", test_driver("zorvel-test-version-9"), ""},
                            {"noclient", test_driver("zorvel-test-no-client"), nullptr},
                            {"emptyclient", test_driver("zorvel-test-no-client"), ""},
                            {"client", test_driver("zorvel-test-no-client"), "/x/libclient.so"}});
    for (const Failure_case& c : cases) {
        SCOPED_TRACE(c.url);
        SQL_Driver_manager manager;
        Exception e = thrown_exception(
            [&] { manager.acquire_link(text(c.url), c.with_table ? &table : nullptr, "UTF-8", "/www"); });
        if (c.type)
            EXPECT_STREQ(c.type, e.type());
        else
            EXPECT_EQ(nullptr, e.type());
        if (!c.source.empty()) {
            ASSERT_NE(nullptr, e.source());
            EXPECT_EQ(c.source, e.source()->flatten());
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

// A fake driver whose connections are counted and whose ping and
// disconnect answer as told.
class Counting_driver : public Fake_sql_driver {
public:
    int connects = 0;
    int disconnects = 0;
    bool alive = true;
    bool refuse_disconnect = false;
    int handle = 0;

    void connect(const char*, SQL_Driver_services& link_services, void** connection) override {
        services = &link_services;
        ++connects;
        *connection = &handle;
    }
    bool ping(void*) override { return alive; }
    void disconnect(void*) override {
        ++disconnects;
        if (refuse_disconnect)
            raise("sql.connect", "disconnect refused");
    }
};

// A manager whose "fake" protocol is served by a Counting_driver.
class SqlDriverManagerCache : public testing::Test {
protected:
    SQL_Driver_manager manager;
    Counting_driver driver;
    Table& table = drivers({});
    const String& url = text("fake://db");

    void SetUp() override { manager.cache_driver(text("fake"), driver); }
    SQL_Link& acquire() { return manager.acquire_link(url, &table, "UTF-8", "/www"); }
};

TEST_F(SqlDriverManagerCache, ACachedLinkIsReusedWhileItAnswersThePing) {
    SQL_Link& first = acquire();
    manager.release_link(url, first);
    EXPECT_EQ(&first, &acquire());
    EXPECT_EQ(1, driver.connects);

    // A link that no longer answers is closed and replaced.
    manager.release_link(url, first);
    driver.alive = false;
    SQL_Link& second = acquire();
    EXPECT_NE(&first, &second);
    EXPECT_EQ(nullptr, first.handle);
    EXPECT_EQ(1, driver.disconnects);
    EXPECT_EQ(2, driver.connects);
}

TEST_F(SqlDriverManagerCache, IdleLinksAreClosedAtMostOnceInTwoMinutes) {
    SQL_Link& idle = acquire();
    SQL_Link& busy = acquire();
    manager.release_link(url, idle);
    manager.release_link(url, busy);
    idle.time_used = (long)time(nullptr) - 61;

    manager.drop_stale();
    EXPECT_EQ(nullptr, idle.handle);
    EXPECT_NE(nullptr, busy.handle);

    busy.time_used = (long)time(nullptr) - 61;
    manager.drop_stale();  // too soon after the last pass
    EXPECT_NE(nullptr, busy.handle);
    EXPECT_EQ(1, driver.disconnects);
}

TEST(SqlDriverManager, ADisconnectErrorIsLoggedAndTheLinkDropped) {
    Counting_driver driver;
    driver.refuse_disconnect = true;
    const String& url = text("fake://user:secret@db");
    SQL_Link* link;
    {
        SQL_Driver_manager manager;
        manager.cache_driver(text("fake"), driver);
        Table& table = drivers({});
        link = &manager.acquire_link(url, &table, "UTF-8", "/www");
        manager.release_link(url, *link);
        testing::internal::CaptureStderr();
    }  // the destructor closes every cached link
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, driver.disconnects);
    EXPECT_EQ(nullptr, link->handle);
    EXPECT_NE(std::string::npos, log.find("SQL disconnect of fake://****@db failed: disconnect refused")) << log;
    EXPECT_EQ(std::string::npos, log.find("secret"));
}

}  // namespace
