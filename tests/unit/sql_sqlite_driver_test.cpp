// The SQLite driver library loaded by the SQL driver manager, against a
// database file in a fresh folder per test: opening below the document
// root, results through the table receiver with binds, limit and offset,
// quoting, transactions, reuse of a cached connection, and SQLite's errors.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "classes/data/sql_query_value.h"
#include "classes/data/table_sql.h"
#include "core/string.h"
#include "core/table.h"
#include "core/value.h"
#include "services/sql_driver_manager.h"
#include "services/sql_link.h"
#include "thrown_exception.h"

namespace {

const String& text(const char* value) { return *new String(value, L_CLEAN); }

class SqliteDriver : public testing::Test {
protected:
    std::string folder;
    SQL_Driver_manager manager;
    Table& drivers = *new Table(nullptr, 1);

    void SetUp() override {
        char pattern[] = "/tmp/zorvel-sqlite-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
        Table_row& row = *new Table_row();
        row.push(&text("sqlite"));
        row.push(&text(ZORVEL_SQLITE_DRIVER));
        drivers.push(&row);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // A connection for url with the test folder as the document root.
    SQL_Link& connect(const char* url) {
        return manager.acquire_link(text(url), &drivers, "UTF-8", safe_strdup(folder.c_str()));
    }

    // The rows of statement, through the table receiver; each row one text
    // with its cells joined by '|', the column names first.
    static std::vector<std::string> select(SQL_Link& link, const char* statement,
                                           std::vector<SQL_Bind_value> binds = {}, unsigned long offset = 0,
                                           unsigned long limit = SQL_Driver::unlimited_rows) {
        Table_sql_event_handlers handlers;
        link.query(statement, (unsigned int)binds.size(), binds.data(), offset, limit, handlers, text(statement));
        std::vector<std::string> rows;
        if (!handlers.table)
            return rows;
        rows.push_back(joined(*handlers.table->columns()));
        for (Table_row* row : *handlers.table)
            rows.push_back(joined(*row));
        return rows;
    }

    // The "cache" table of the manager's status report.
    Table& cached_links() {
        return *manager.status_report()->to_hash()->get(String::Chars("cache", 0))->to_table();
    }

    static void run(SQL_Link& link, const char* statement, std::vector<SQL_Bind_value> binds = {}) {
        EXPECT_EQ(std::vector<std::string>{}, select(link, statement, binds)) << statement;
    }

    static std::string joined(const Array<const String*>& cells) {
        std::string line;
        for (size_t i = 0; i < cells.count(); ++i)
            line += (i ? "|" : "") + std::string(cells[i]->flatten());
        return line;
    }
};

SQL_Bind_value bind(const char* name, const char* value) { return {name, value, value == nullptr, false}; }

TEST_F(SqliteDriver, ConnectCreatesTheFileBelowTheDocumentRootAndTakesAbsolutePathsThere) {
    SQL_Link& link = connect("sqlite://app.db");
    run(link, "create table t(a)");
    link.commit();
    EXPECT_TRUE(std::filesystem::exists(folder + "/app.db"));
    // Every leading slash of the rest is dropped: the path stays below the
    // document root.
    mkdir((folder + "/data").c_str(), 0700);
    connect("sqlite:///data/other.db");
    EXPECT_TRUE(std::filesystem::exists(folder + "/data/other.db"));
    // A path is a file name, never a URI with options.
    connect("sqlite://file:uri.db?mode=memory");
    EXPECT_TRUE(std::filesystem::exists(folder + "/file:uri.db?mode=memory"));
}

TEST_F(SqliteDriver, ResultsArriveWithBindsLimitAndOffset) {
    SQL_Link& link = connect("sqlite://app.db");
    run(link, "create table people(id integer, name text, note text)");
    const char* insert = "insert into people values(:id, :name, :note)";
    run(link, insert, {bind("id", "1"), bind("name", "ann"), bind("note", nullptr)});
    run(link, insert, {bind("note", "x"), bind("name", "bob"), bind("id", "2")});
    run(link, "insert into people values(3, 'cy', '')");

    EXPECT_EQ((std::vector<std::string>{"id|name|note", "1|ann|", "2|bob|x", "3|cy|"}),
              select(link, "select * from people order by id"));
    EXPECT_EQ((std::vector<std::string>{"name", "bob"}),
              select(link, "select name from people where id = :id", {bind("id", "2"), bind("unused", "9")}));
    EXPECT_EQ((std::vector<std::string>{"id", "2", "3"}), select(link, "select id from people order by id", {}, 1));
    EXPECT_EQ((std::vector<std::string>{"id", "2"}), select(link, "select id from people order by id", {}, 1, 1));
    EXPECT_EQ((std::vector<std::string>{"id"}), select(link, "select id from people", {}, 0, 0));
    EXPECT_EQ((std::vector<std::string>{"id"}), select(link, "select id from people", {}, 5));
    EXPECT_EQ((std::vector<std::string>{"n"}), select(link, "select count(*) as n from people where 0 group by id"));
    // A void bind is NULL.
    EXPECT_EQ((std::vector<std::string>{"id", "1"}),
              select(link, "select id from people where note is :n", {bind("n", nullptr)}));
}

TEST_F(SqliteDriver, LongResultsArriveWholeAndInOrder) {
    SQL_Link& link = connect("sqlite://app.db");
    std::vector<std::string> rows = select(
        link, "with recursive n(i) as (select 1 union all select i + 1 from n where i < 5000) select i from n");
    ASSERT_EQ(5001u, rows.size());
    for (size_t i = 1; i < rows.size(); ++i)
        ASSERT_EQ(std::to_string(i), rows[i]);
}

TEST_F(SqliteDriver, KeptStatementsRunAgainWithFreshBindsAndSchemas) {
    SQL_Link& link = connect("sqlite://app.db");
    run(link, "create table t(k integer, v text)");
    // More distinct statements than the connection keeps, each run twice.
    for (int round = 0; round < 2; ++round)
        for (int k = 0; k < 40; ++k)
            run(link, ("insert into t values(" + std::to_string(k) + ", :v)").c_str(), {bind("v", round ? "b" : "a")});
    EXPECT_EQ((std::vector<std::string>{"count(*)|min(v)|max(v)", "80|a|b"}),
              select(link, "select count(*), min(v), max(v) from t"));
    // A kept statement whose bind is not given again binds NULL.
    run(link, "insert into t values(99, :v)", {bind("v", "x")});
    run(link, "insert into t values(99, :v)");
    EXPECT_EQ((std::vector<std::string>{"v", "x", ""}), select(link, "select v from t where k = 99 order by v desc"));
    // A kept statement follows a changed table, and fails once it is gone.
    run(link, "alter table t add column w text default 'w'");
    EXPECT_EQ((std::vector<std::string>{"count(*)|min(v)|max(v)", "82|a|x"}),
              select(link, "select count(*), min(v), max(v) from t"));
    run(link, "drop table t");
    Exception e = thrown_exception([&] { select(link, "select count(*), min(v), max(v) from t"); });
    EXPECT_STREQ("no such table: t", e.comment());
    link.commit();
}

TEST_F(SqliteDriver, CellsKeepTheLengthsSqliteGives) {
    SQL_Link& link = connect("sqlite://app.db");
    Table_sql_event_handlers handlers;
    const char* statement = "select 'a' || char(0) || 'b' as cut, 'na' || 'me' as \"x y\", 'éé' as wide";
    link.query(statement, 0, nullptr, 0, SQL_Driver::unlimited_rows, handlers, text(statement));
    ASSERT_NE(nullptr, handlers.table);
    const Table_row& row = *handlers.table->get(0);
    // Strings hold no NUL byte: the text stops there, never reads past it.
    EXPECT_STREQ("a", row[0]->flatten());
    EXPECT_STREQ("name", row[1]->flatten());
    EXPECT_STREQ("éé", row[2]->flatten());
    EXPECT_EQ(4u, row[2]->byte_length());
    EXPECT_STREQ("x y", handlers.table->columns()->get(1)->flatten());
}

TEST_F(SqliteDriver, QuotedTextStaysInsideItsLiteral) {
    SQL_Link& link = connect("sqlite://app.db");
    run(link, "create table t(v text)");
    const char* tainted = "x'); drop table t; --";
    std::string statement = std::string("insert into t values('") + link.quote(tainted, strlen(tainted)) + "')";
    run(link, statement.c_str());
    EXPECT_EQ((std::vector<std::string>{"v", tainted}), select(link, "select v from t"));
}

TEST_F(SqliteDriver, CommitKeepsAndRollbackDropsTheWholeTransaction) {
    SQL_Link& link = connect("sqlite://app.db");
    run(link, "create table t(v)");
    link.commit();
    run(link, "insert into t values(1)");
    run(link, "insert into t values(2)");
    link.rollback();
    run(link, "insert into t values(3)");
    link.commit();
    // A body that ended the transaction itself leaves nothing to end.
    run(link, "commit");
    link.commit();
    run(link, "rollback");
    link.rollback();

    SQL_Link& other = connect("sqlite://./app.db");
    EXPECT_EQ((std::vector<std::string>{"v", "3"}), select(other, "select v from t"));
}

TEST_F(SqliteDriver, AReleasedConnectionIsReusedAndListedMasked) {
    const String& url = text("sqlite://app.db");
    SQL_Link& link = connect("sqlite://app.db");
    manager.release_link(url, link);
    EXPECT_EQ(&link, &manager.acquire_link(url, &drivers, "UTF-8", folder.c_str()));
    manager.release_link(url, link);

    Table& cache = cached_links();
    ASSERT_EQ(1u, cache.count());
    EXPECT_STREQ("sqlite://****", cache.get(0)->get(0)->flatten());

    link.time_used -= 61;
    manager.drop_stale();
    EXPECT_EQ(0u, cached_links().count());
    EXPECT_NE(&link, &connect("sqlite://app.db"));
}

TEST_F(SqliteDriver, SqliteErrorsCarryItsMessages) {
    struct Case {
        const char* statement;
        const char* type;
        const char* source;
        const char* comment;
    };
    SQL_Link& link = connect("sqlite://app.db");
    const Case cases[] = {
        {"select * from nowhere", "sql.execute", "select * from nowhere", "no such table: nowhere"},
        {"selec 1", "sql.execute", "selec 1", "near \"selec\": syntax error"},
        {"select 1; select 2", "sql.execute", "select 1; select 2", "only one statement may be run at a time"},
        {"select 1, 2", "zorvel.runtime", "sqlite://****", "result must contain exactly one column"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        String_sql_event_handlers handlers(text(c.statement), c.statement);
        Exception e = thrown_exception([&] {
            link.query(c.statement, 0, nullptr, 0, SQL_Driver::unlimited_rows, handlers, text(c.statement));
        });
        EXPECT_STREQ(c.type, e.type());
        ASSERT_NE(nullptr, e.source());
        EXPECT_STREQ(c.source, e.source()->flatten());
        EXPECT_STREQ(c.comment, e.comment());
    }
    // Every failed statement was finished: the transaction ends cleanly.
    run(link, "create table after_errors(a)");
    link.commit();
}

TEST_F(SqliteDriver, ConnectionErrorsShowTheMaskedConnectionString) {
    const std::pair<const char*, const char*> cases[] = {
        {"sqlite://missing/app.db", "unable to open database file"},
        {"sqlite:///", "database file name is empty"},
    };
    for (const auto& c : cases) {
        Exception e = thrown_exception([&] { connect(c.first); });
        EXPECT_STREQ("sql.connect", e.type()) << c.first;
        ASSERT_NE(nullptr, e.source());
        EXPECT_STREQ("sqlite://****", e.source()->flatten());
        EXPECT_STREQ(c.second, e.comment());
    }
}

TEST(TableSqlEventHandlers, RowsAndCellsOutOfOrderStopTheQuery) {
    Table_sql_event_handlers handlers;
    SQL_Failure failure;
    EXPECT_TRUE(handlers.add_row(failure));
    EXPECT_TRUE(failure.defined);
    EXPECT_EQ(nullptr, failure.type);
    EXPECT_STREQ("exception occured in Table_sql_event_handlers::add_row", failure.comment);

    SQL_Failure cell_failure;
    EXPECT_FALSE(handlers.before_rows(cell_failure));
    EXPECT_TRUE(handlers.add_row_cell(cell_failure, "x", 1));
    EXPECT_STREQ("exception occured in Table_sql_event_handlers::add_row_cell", cell_failure.comment);
}

}  // namespace
