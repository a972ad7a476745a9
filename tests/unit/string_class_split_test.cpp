// The tables of the split methods, row by row: scripts see only the row
// count and the current row without the table class, so the whole tables
// are read here from the values the scripts stored.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classes/data/string_class.h"
#include "core/table.h"
#include "engine/request.h"
#include "engine/vclass.h"
#include "code_builder.h"

namespace {

typedef std::vector<std::vector<std::string>> Rows;

// A request with MAIN and the string class that runs script sources.
struct Split_script {
    Request& request = *new Request();
    VClassMAIN& main_class = *new VClassMAIN();

    Split_script() {
        request.set_main_class(main_class);
        request.set_language(L_AS_IS);
        request.put_class(string_class_object());
    }

    // Runs "$MAIN:t[^s.<call>]" with $s holding self and gives the table.
    Table* split(const std::string& self, const std::string& call) {
        std::string source = "@main[]\n$s[" + self + "]\n$MAIN:t[^s." + call + "]\n";
        request.compile_and_init(main_class, source.c_str(), nullptr, request.register_file(text("split.z")), 0);
        Method* main = main_class.get_method(text("main"));
        request.invoke_method(main_class, *main, nullptr, true);
        Value* stored = main_class.read_element(text("t"));
        return stored ? stored->to_table() : nullptr;
    }
};

Rows rows_of(const Table& table) {
    Rows rows;
    for (const Table_row* row : table) {
        std::vector<std::string> cells;
        for (const String* cell : *row)
            cells.push_back(cell->flatten());
        rows.push_back(cells);
    }
    return rows;
}

std::vector<std::string> columns_of(const Table& table) {
    std::vector<std::string> names;
    if (table.columns())
        for (const String* name : *table.columns())
            names.push_back(name->flatten());
    return names;
}

}  // namespace

TEST(StringClassSplit, TablesByShapeAndDirection) {
    struct Case {
        const char* self;
        const char* call;
        std::vector<std::string> columns;  // empty: nameless
        Rows rows;
    } cases[] = {
        {"a,,b", "split[,]", {"piece"}, {{"a"}, {""}, {"b"}}},
        {"a,b,", "split[,]", {"piece"}, {{"a"}, {"b"}}},
        {",a", "split[,]", {"piece"}, {{""}, {"a"}}},
        {"a.b.c", "lsplit[.]", {"piece"}, {{"a"}, {"b"}, {"c"}}},
        {"a.b.c", "rsplit[.]", {"piece"}, {{"c"}, {"b"}, {"a"}}},
        {"a.b.c", "split[.;R]", {"piece"}, {{"c"}, {"b"}, {"a"}}},
        {"a.b.c", "split[.;v;part]", {"part"}, {{"a"}, {"b"}, {"c"}}},
        {"a..b", "split[.;h]", {}, {{"a", "", "b"}}},
        {"a.b.c", "split[.;hr]", {}, {{"c", "b", "a"}}},
        {"a::b::", "split[::]", {"piece"}, {{"a"}, {"b"}}},
    };
    for (const Case& c : cases) {
        Split_script script;
        Table* table = script.split(c.self, c.call);
        ASSERT_NE(table, nullptr) << c.call;
        EXPECT_EQ(columns_of(*table), c.columns) << c.self << " " << c.call;
        EXPECT_EQ(rows_of(*table), c.rows) << c.self << " " << c.call;
    }
}
