// Prepared code against the plain executor: an exception three calls deep
// inside bodies of ^while and ^if that run in place leaves one trace entry
// per run level, innermost first, with the names and places the plain
// executor leaves; the prepared form of a code array is made on its second
// run and kept.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/exception.h"
#include "engine/prepared_code.h"
#include "engine/request.h"
#include "code_builder.h"
#include "thrown_exception.h"

namespace {

const char deep_source[] =
    "@main[]\n"
    "$i(0)^while($i < 3){$i($i + 1)^if($i == 2){^one($i)}}\n"
    "@one[n]\n"
    "^if($n > 1){^two($n + 1)}\n"
    "@two[n][k]\n"
    "$k(0)^while($k < 5){$k($k + 1)^if($k == 2){^three($n * $k)}}\n"
    "@three[m]\n"
    "^if($m){$x($m / ($m - 6))}\n";

// The trace entries as "name line:column", innermost first.
std::vector<std::string> trace_of(Request& request) {
    std::vector<std::string> entries;
    Trace_stack& trace = request.trace();
    for (size_t i = 0; i < trace.count(); ++i) {
        const Trace_entry& entry = trace.get(i);
        entries.push_back(std::string(entry.name->flatten()) + " " + std::to_string(entry.position.line()) + ":" +
                          std::to_string(entry.position.column()));
    }
    return entries;
}

}  // namespace

TEST(PreparedCode, ExceptionThreeCallsDeepInsideInPlaceBodiesLeavesEveryLevel) {
    Compiled_script script(deep_source);
    Exception e = thrown_exception([&] { script.run_main(); });
    EXPECT_STREQ(e.comment(), "Division by zero");
    // Lines and columns count from 0: the last read in three's ^if body,
    // its ^if, then two's ^if and ^while bodies and its ^while, one's ^if
    // body and ^if, and main's ^if and ^while bodies and its ^while.
    std::vector<std::string> expected = {
        "m 7:22",   "if 7:1", "three 5:44", "if 5:31", "while 5:6",
        "two 3:13", "if 3:1", "one 1:44",   "if 1:31", "while 1:6",
    };
    EXPECT_EQ(trace_of(script.request), expected);
    EXPECT_EQ(script.request.call_nesting(), 10);
}

TEST(PreparedCode, IsMadeOnTheSecondRunAndKept) {
    Compiled_script script("@main[]\n$x(1)^while($x < 4){$x($x * 2)}$x\n");
    EXPECT_EQ(script.run_main(), "4");
    Method* main_method = script.main_class.get_method(text("main"));
    const Compiled_code& code = *main_method->code;
    EXPECT_EQ(code.prepared, nullptr);
    EXPECT_EQ(script.run_main(), "4");
    const Prepared_code* prepared = prepared_for_run(code);
    if (!ZORVEL_PREPARED) {
        EXPECT_EQ(prepared, nullptr);
        return;
    }
    ASSERT_NE(prepared, nullptr);
    EXPECT_EQ(prepared_for_run(code), prepared);
    // The store of $x(1) is no expression with an operator: nothing there.
    EXPECT_EQ(prepared->expression_at(1), nullptr);
}
