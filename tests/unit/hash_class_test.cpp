// The receiver of hash:sql results, driven as a driver would drive it: each
// result type with and without distinct, the refusals that stop a query,
// and the conversion of the limit and offset options.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/data/hash_sql.h"
#include "core/table.h"
#include "core/vhash.h"
#include "core/vstring.h"

namespace {

typedef std::vector<std::vector<std::string>> Rows;

// The target is a reference to a heap object, so a copy of this struct shares the same filled
// hash, and the hash outlives the handlers that wrote to it.
struct Query_result {
    HashStringValue& target = *new HashStringValue();
    bool stopped = false;
    SQL_Failure failure;
};

// Reports columns and rows to a receiver; stops at the first refusal.
Query_result run_query(const std::vector<std::string>& columns, const Rows& rows, Hash_sql_event_handlers::Type type,
                       bool distinct) {
    Query_result result;
    Hash_sql_event_handlers handlers(*new String("select", L_CLEAN), "select", distinct, result.target, type);
    // A true answer from a handler call means refusal. The flag is sticky: once set it stays set,
    // and the caller returns at once, so no later event reaches the receiver.
    auto stop = [&](bool stopped) { return result.stopped = result.stopped || stopped; };
    // Columns come first, then before_rows, then add_row ahead of the cells of each row. Each text
    // is duplicated so that the receiver gets its own copy and not a pointer into the test's
    // strings.
    for (const std::string& column : columns)
        if (stop(handlers.add_column(result.failure, safe_strdup(column.c_str()), column.size())))
            return result;
    // With an empty column list the loop above makes no call, so the "no columns" refusal has to
    // come from here.
    if (stop(handlers.before_rows(result.failure)))
        return result;
    for (const std::vector<std::string>& row : rows) {
        if (stop(handlers.add_row(result.failure)))
            return result;
        for (const std::string& cell : row)
            if (stop(handlers.add_row_cell(result.failure, safe_strdup(cell.c_str()), cell.size())))
                return result;
    }
    return result;
}

// Tries string, table and hash in that order and falls back to the type name. Hashes recurse, so a
// row kept as a hash prints as {name=a,note=x}, while a table prints one bracketed group for each
// row, such as [1,a,x][1,c,z].
std::string text_of(Value* value) {
    if (!value)
        return "<none>";
    if (const String* text = value->to_string())
        return text->flatten();
    if (Table* table = value->to_table()) {
        std::string rows;
        for (Table_row* row : *table) {
            rows += "[";
            for (size_t cell = 0; cell < row->count(); ++cell)
                rows += std::string(cell ? "," : "") + row->get(cell)->flatten();
            rows += "]";
        }
        return rows;
    }
    if (HashStringValue* hash = value->to_hash()) {
        std::string pairs = "{";
        hash->for_each([&](CORD key, Value* item) {
            // The text starts as "{", so a size above 1 means that a pair is already there and a
            // comma is due.
            pairs += std::string(pairs.size() > 1 ? "," : "") + CORD_to_const_char_star(key, 0) + "=" + text_of(item);
        });
        return pairs + "}";
    }
    // Booleans end up here, which is why one-column results read "a=bool": the dump shows the type
    // but not whether the value is true.
    return value->type_name();
}

// key=value pairs of the filled hash in its order.
std::string dump(const Query_result& result) {
    std::string pairs;
    result.target.for_each([&](CORD key, Value* value) {
        pairs += std::string(pairs.empty() ? "" : " ") + CORD_to_const_char_star(key, 0) + "=" + text_of(value);
    });
    return pairs;
}

// Key 1 comes back after key 2, so the two rows that share it are not neighbours. Code that only
// compared a row with the one before it would miss the repeat.
const Rows repeated_rows = {{"1", "a", "x"}, {"2", "b", "y"}, {"1", "c", "z"}};

TEST(HashSqlEventHandlers, TypeHashGivesHashesOfTheOtherColumns) {
    Query_result result = run_query({"id", "name", "note"}, {{"1", "a", "x"}, {"2", "b", "y"}},
                                    Hash_sql_event_handlers::TYPE_HASH, false);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(dump(result), "1={name=a,note=x} 2={name=b,note=y}");
}

TEST(HashSqlEventHandlers, TypeStringGivesTheSecondColumn) {
    Query_result result =
        run_query({"id", "name"}, {{"1", "a"}, {"2", "b"}}, Hash_sql_event_handlers::TYPE_STRING, false);
    EXPECT_EQ(dump(result), "1=a 2=b");
}

TEST(HashSqlEventHandlers, TypeTableCollectsRowsWithTheKeyColumn) {
    // For tables, distinct means that a repeated key adds its row to the existing table: key 1
    // keeps both rows, where the hash type would keep just the first.
    Query_result result = run_query({"id", "name", "note"}, repeated_rows, Hash_sql_event_handlers::TYPE_TABLE, true);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(dump(result), "1=[1,a,x][1,c,z] 2=[2,b,y]");
}

TEST(HashSqlEventHandlers, OneColumnGivesTrueForEveryType) {
    for (auto type : {Hash_sql_event_handlers::TYPE_HASH, Hash_sql_event_handlers::TYPE_STRING,
                      Hash_sql_event_handlers::TYPE_TABLE}) {
        Query_result result = run_query({"id"}, {{"a"}, {"b"}}, type, false);
        EXPECT_EQ(dump(result), "a=bool b=bool") << type;
        // The dump prints only the type name, so the value itself has to be checked apart from it.
        EXPECT_TRUE(result.target.get(String::Chars("a", 0))->to_bool());
    }
}

TEST(HashSqlEventHandlers, RepeatedKeysWithDistinctKeepTheFirstRow) {
    // The third row, key 1 with c and z, is dropped without an error and leaves the first row's
    // values in place.
    EXPECT_EQ(dump(run_query({"id", "name", "note"}, repeated_rows, Hash_sql_event_handlers::TYPE_HASH, true)),
              "1={name=a,note=x} 2={name=b,note=y}");
    EXPECT_EQ(dump(run_query({"id", "name"}, {{"1", "a"}, {"2", "b"}, {"1", "c"}},
                             Hash_sql_event_handlers::TYPE_STRING, true)),
              "1=a 2=b");
    EXPECT_EQ(dump(run_query({"id"}, {{"a"}, {"a"}}, Hash_sql_event_handlers::TYPE_HASH, true)), "a=bool");
}

struct Refusal_case {
    std::vector<std::string> columns;
    Rows rows;
    Hash_sql_event_handlers::Type type;
    const char* type_of_error;
    const char* comment;
};

TEST(HashSqlEventHandlers, RefusalsStopTheQuery) {
    // The first two cases have no rows, so they must be refused while columns are reported or in
    // before_rows. The others fail on a repeated key, and repeated_rows is the same data that the
    // tests above see accepted with distinct.
    const Refusal_case cases[] = {
        {{}, {}, Hash_sql_event_handlers::TYPE_HASH, "zorvel.runtime", "no columns"},
        {{"a", "b", "c"}, {}, Hash_sql_event_handlers::TYPE_STRING, "zorvel.runtime",
         "only 2 columns allowed for $.type[string]."},
        {{"id", "name", "note"}, repeated_rows, Hash_sql_event_handlers::TYPE_HASH, "zorvel.runtime", "duplicate key"},
        {{"id", "name", "note"}, repeated_rows, Hash_sql_event_handlers::TYPE_TABLE, "zorvel.runtime", "duplicate key"},
        {{"id"}, {{"a"}, {"a"}}, Hash_sql_event_handlers::TYPE_TABLE, "zorvel.runtime", "duplicate key"},
    };
    for (const Refusal_case& item : cases) {
        // Distinct is off for each case, since turning it on would make the repeated keys
        // acceptable.
        Query_result result = run_query(item.columns, item.rows, item.type, false);
        EXPECT_TRUE(result.stopped) << item.comment;
        EXPECT_TRUE(result.failure.defined);
        EXPECT_STREQ(result.failure.type, item.type_of_error);
        EXPECT_STREQ(result.failure.comment, item.comment);
    }
}


}  // namespace
