// The sql methods of int, double and void over a fake driver: the one cell
// and the default, the receivers' failures, the statement as the driver
// sees it, limit and offset, bind variables both ways, and connection
// errors raised while a statement runs.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "classes/data/bool_class.h"
#include "classes/data/double_class.h"
#include "classes/data/int_class.h"
#include "classes/data/sql_query_value.h"
#include "classes/data/sql_statement.h"
#include "classes/data/void_class.h"
#include "core/vhash.h"
#include "core/vstring.h"
#include "engine/request.h"
#include "engine/vclass.h"
#include "fake_sql_driver.h"
#include "thrown_exception.h"

namespace {

const unsigned long all_rows = SQL_Driver::unlimited_rows;

// A request with MAIN and the number classes, inside a connection to the
// fake driver, that runs the body of a main method.
struct Sql_request {
    Request& request = *new Request();
    VClassMAIN& main_class = *new VClassMAIN();
    Fake_sql_driver driver;
    SQL_Link& link = fake_link(driver, "fake://user:pw@db");

    Sql_request() {
        request.set_main_class(main_class);
        request.set_language(L_AS_IS);
        request.put_class(bool_class_object());
        request.put_class(int_class_object());
        request.put_class(double_class_object());
        request.put_class(void_class_object());
        request.set_sql_link(&link);
    }

    // What main, made of body, wrote.
    std::string run(const std::string& body) {
        std::string source = "@main[]\n" + body + "\n";
        request.compile_and_init(main_class, source.c_str(), nullptr, request.register_file(text("test.z")), 0);
        Method* main = main_class.get_method(text("main"));
        return request.invoke_method(main_class, *main, nullptr, true)->flatten();
    }
    Exception run_failing(const std::string& body) {
        return thrown_exception([&] { run(body); });
    }

    // $MAIN:name as a hash.
    HashStringValue& hash(const char* name) {
        Value* value = main_class.read_element(text(name));
        EXPECT_TRUE(value && value->to_hash()) << name;
        return *value->to_hash();
    }

    static const String& text(const char* chars) { return *new String(chars, L_CLEAN); }
};

std::string source_of(const Exception& e) { return e.source() ? e.source()->flatten() : "<none>"; }
std::string type_of(const Exception& e) { return e.type() ? e.type() : "<none>"; }

struct Value_case {
    const char* call;
    bool with_cell;
    const char* cell;
    const char* expected;
};

TEST(SqlQuery, NumberMethodsReadTheOneCellElseTheDefault) {
    const Value_case cases[] = {
        {"^int:sql{select a}", true, "42", "42 int"},
        {"^int:sql{select a}", true, "0x10", "16 int"},
        {"^int:sql{select a}", true, " -7 ", "-7 int"},
        {"^double:sql{select a}", true, "2.5", "2.5 double"},
        {"^int:sql{select a}[$.default(5)]", true, "3", "3 int"},
        {"^int:sql{select a}[$.default(5)]", false, nullptr, "5 int"},
        {"^int:sql{select a}[$.default(5.9)]", false, nullptr, "5 int"},
        {"^int:sql{select a}[$.default[7]]", false, nullptr, "7 int"},
        {"^double:sql{select a}[$.default{1.5}]", false, nullptr, "1.5 double"},
    };
    for (const Value_case& c : cases) {
        SCOPED_TRACE(c.call);
        Sql_request sql;
        if (c.with_cell)
            sql.driver.set_result({"a"}, {{c.cell}});
        else
            sql.driver.set_result({"a"}, {});
        EXPECT_EQ(c.expected,
                  sql.run("$r(" + std::string(c.call) + ")$r ^if($r is int){int}{^if($r is double){double}}"));
        EXPECT_EQ(1, sql.driver.queries);
    }
}

struct Failure_case {
    const char* call;
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    const char* type;
    const char* source;
    const char* comment;
};

TEST(SqlQuery, ResultsThatAreNoSingleValueFail) {
    const Failure_case cases[] = {
        {"^int:sql{select a}", {"a"}, {}, "zorvel.runtime", "<none>",
         "produced no result, but no default option specified"},
        {"^int:sql{select a, b}", {"a", "b"}, {{"1", "2"}}, "zorvel.runtime", "fake://****@db",
         "result must contain exactly one column"},
        {"^double:sql{select a}", {"a"}, {{"1"}, {"2"}}, "zorvel.runtime", "fake://****@db",
         "result must not contain more then one row"},
        {"^int:sql{select a}", {"a"}, {{"abc"}}, "number.format", "abc", "invalid number (int)"},
        {"^double:sql{select a}", {"a"}, {{"1x"}}, "number.format", "1x", "invalid number (double)"},
        {"^void:sql{select a}", {"a"}, {}, "zorvel.runtime", "fake://****@db", "must return nothing"},
    };
    for (const Failure_case& c : cases) {
        SCOPED_TRACE(c.call);
        Sql_request sql;
        sql.driver.set_result(c.columns, c.rows);
        Exception e = sql.run_failing(c.call);
        EXPECT_EQ(c.type, type_of(e));
        EXPECT_EQ(c.source, source_of(e));
        EXPECT_STREQ(c.comment, e.comment());
        EXPECT_EQ(L_AS_IS, sql.request.language());
    }
}

TEST(SqlQuery, VoidRunsAStatementWithoutResultSet) {
    Sql_request sql;
    EXPECT_EQ("[]", sql.run("[^void:sql{update t set a = 1}]"));
    EXPECT_EQ("update t set a = 1", sql.driver.statement);
    EXPECT_EQ(0u, sql.driver.offset);
    EXPECT_EQ(all_rows, sql.driver.limit);
}

TEST(SqlQuery, TaintedTextOfTheStatementIsQuotedByTheDriver) {
    Sql_request sql;
    sql.run("^void:sql{update t set a = 'it''s', b = '^taint[it's]'}");
    EXPECT_EQ("update t set a = 'it''s', b = 'it''s'", sql.driver.statement);
    EXPECT_EQ(L_AS_IS, sql.request.language());
}

TEST(SqlQuery, TheCellIsTainted) {
    String_sql_event_handlers handlers(*new String("select", L_CLEAN), "select");
    SQL_Failure failure;
    EXPECT_FALSE(handlers.add_column(failure, "a", 1));
    EXPECT_FALSE(handlers.before_rows(failure));
    EXPECT_FALSE(handlers.add_row(failure));
    EXPECT_FALSE(handlers.add_row_cell(failure, "v", 1));
    EXPECT_FALSE(failure.defined);
    EXPECT_TRUE(handlers.got_cell);
    EXPECT_STREQ("v", handlers.result.flatten());
    EXPECT_EQ(L_TAINTED, handlers.result.langs().letter());
}

struct Rows_case {
    const char* options;
    unsigned long offset;
    unsigned long limit;
};

TEST(SqlQuery, LimitAndOffsetReachTheDriverSaturated) {
    const Rows_case cases[] = {
        {"", 0, all_rows},
        {"$.limit(2)$.offset(1)", 1, 2},
        {"$.limit{3}$.offset{2.9}", 2, 3},
        {"$.limit(-1)$.offset(-5)", 0, 0},
        {"$.limit[nan]$.offset[nan]", 0, all_rows},
        {"$.limit(1e30)$.offset(1e30)", all_rows, all_rows},
        {"$.limit(18446744073709551616)", 0, all_rows},
        {"$.limit(18446744073709549568)", 0, 18446744073709549568UL},
    };
    for (const Rows_case& c : cases) {
        SCOPED_TRACE(c.options);
        Sql_request sql;
        sql.run("^int:sql{select a}[$.default(0)" + std::string(c.options) + "]");
        EXPECT_EQ(c.offset, sql.driver.offset);
        EXPECT_EQ(c.limit, sql.driver.limit);
    }
}

TEST(SqlQuery, RowCountsOfNumbersNeverLeaveTheirRange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        double number;
        uint64_t limit;
        uint64_t offset;
    } cases[] = {
        {0, 0, 0},
        {0.9, 0, 0},
        {-0.0, 0, 0},
        {-0.5, 0, 0},
        {-infinity, 0, 0},
        {nan, all_rows, 0},
        {infinity, all_rows, all_rows},
        {18446744073709551616.0, all_rows, all_rows},
        {18446744073709549568.0, 18446744073709549568UL, 18446744073709549568UL},
        {4294967296.5, 4294967296UL, 4294967296UL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(c.limit, sql_limit_rows(c.number));
        EXPECT_EQ(c.offset, sql_offset_rows(c.number));
    }
}

TEST(SqlQuery, BindVariablesGoToTheDriverAndUpdatedOnesComeBack) {
    Sql_request sql;
    sql.driver.outputs["name"] = {"", true};
    sql.driver.outputs["n"] = {"6", false};
    sql.driver.outputs["empty"] = {"", false};
    sql.run("$MAIN:b[$.name[^taint[x]]$.none[$nothing]$.n(5)$.empty[z]$.kept[k]]^void:sql{call p}[$.bind[$MAIN:b]]");

    ASSERT_EQ(5u, sql.driver.binds.size());
    const char* names[] = {"name", "none", "n", "empty", "kept"};
    const char* values[] = {"x", "", "5", "z", "k"};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(names[i], sql.driver.binds[i].name);
        EXPECT_EQ(values[i], sql.driver.binds[i].value);
        EXPECT_EQ(i == 1, sql.driver.binds[i].is_null);
    }

    HashStringValue& b = sql.hash("b");
    ASSERT_EQ(5, b.count());
    EXPECT_TRUE(b.get(String::Chars("name", 0))->holds_void());
    const String* n = b.get(String::Chars("n", 0))->to_string();
    EXPECT_STREQ("6", n->flatten());
    EXPECT_EQ(L_TAINTED, n->langs().letter());
    EXPECT_TRUE(b.get(String::Chars("empty", 0))->to_string()->is_empty());
    EXPECT_FALSE(b.get(String::Chars("empty", 0))->holds_void());
    EXPECT_STREQ("k", b.get(String::Chars("kept", 0))->to_string()->flatten());
    // The order of the keys stays.
    EXPECT_STREQ("name", CORD_to_const_char_star(b.first()->key, 0));
    EXPECT_STREQ("kept", CORD_to_const_char_star(b.first()->next->next->next->next->key, 0));
}

TEST(SqlQuery, NumberMethodsWriteBindVariablesBackToo) {
    Sql_request sql;
    sql.driver.set_result({"a"}, {{"1"}});
    sql.driver.outputs["out"] = {"done", false};
    EXPECT_EQ("1 done", sql.run("$MAIN:b[$.out[]]$r(^int:sql{select a}[$.bind[$MAIN:b]])$r $MAIN:b.out"));
}

TEST(SqlQuery, AFailedQueryLeavesTheBindVariables) {
    Sql_request sql;
    sql.driver.outputs["out"] = {"done", false};
    sql.driver.error_type = "sql.syntax";
    sql.driver.error_comment = "bad";
    sql.run_failing("$MAIN:b[$.out[before]]^void:sql{call p}[$.bind[$MAIN:b]]");
    EXPECT_STREQ("before", sql.hash("b").get(String::Chars("out", 0))->to_string()->flatten());
}

struct Error_case {
    const char* type;
    const char* comment;
    const char* expected_type;
    const char* expected_source;
    const char* expected_comment;
};

TEST(SqlQuery, ConnectionErrorsWhileAStatementRunsNameTheStatement) {
    const Error_case cases[] = {
        {"sql.connect", "gone away", "sql.execute", "delete from t where a = 'it's'", "gone away"},
        {"sql.connect", "", "sql.execute", "delete from t where a = 'it's'", "<no comment>"},
        {"sql.connect", nullptr, "sql.execute", "delete from t where a = 'it's'", "<no comment>"},
        {"sql.syntax", "near 100%s", "sql.syntax", "fake://****@db", "near 100%s"},
        {nullptr, "no type", "<none>", "fake://****@db", "no type"},
    };
    for (const Error_case& c : cases) {
        SCOPED_TRACE(c.expected_comment);
        Sql_request sql;
        sql.driver.error_type = c.type;
        sql.driver.error_comment = c.comment;
        Exception e = sql.run_failing("^void:sql{delete from t where a = '^taint[it's]'}");
        EXPECT_EQ(c.expected_type, type_of(e));
        EXPECT_EQ(c.expected_source, source_of(e));
        EXPECT_STREQ(c.expected_comment, e.comment());
    }
}

TEST(SqlQuery, NothingRunsOutsideOfConnect) {
    Sql_request sql;
    sql.request.set_sql_link(nullptr);
    Exception e = sql.run_failing("^int:sql{select a}");
    EXPECT_STREQ("outside of 'connect' operator", e.comment());
    EXPECT_EQ(0, sql.driver.queries);
}

}  // namespace
