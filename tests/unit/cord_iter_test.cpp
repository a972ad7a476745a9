// Ropes: iteration per character and per flat piece, the run iterator that
// reads language records, and copying into a buffer.
#include "core/cord/cord.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

char text_at(size_t i, void* data) { return static_cast<const char*>(data)[i]; }

// What the iterator callbacks saw: characters one by one as "c", pieces in
// brackets; stop_at ends the iteration with 7 at that character.
struct Log {
    std::string seen;
    // log_piece treats 0 as no stop character. log_char compares directly, so with the default it
    // would stop at a NUL, which the ropes logged here do not contain.
    char stop_at = 0;
};

// The character is logged before the test, so the one that stops the iteration is still in the
// log. The value 7 differs from log_piece's 9, which shows whose result was passed back.
int log_char(char c, void* data) {
    auto* log = static_cast<Log*>(data);
    log->seen += c;
    return c == log->stop_at ? 7 : 0;
}

// A piece is logged whole even when the stop character lies in its middle.
int log_piece(const char* s, void* data) {
    auto* log = static_cast<Log*>(data);
    log->seen += "[" + std::string(s) + "]";
    return log->stop_at && std::string(s).find(log->stop_at) != std::string::npos ? 9 : 0;
}

using Runs = std::vector<std::pair<char, size_t>>;

int log_run(char c, size_t count, void* data) {
    static_cast<Runs*>(data)->emplace_back(c, count);
    return 0;
}

// log_run returns 0 for each run, so a nonzero result here would come from the iterator itself.
Runs runs_of(CORD x, size_t i) {
    Runs runs;
    EXPECT_EQ(CORD_block_iter(x, i, log_run, &runs), 0);
    return runs;
}

// Flat "abc" + 40-character flat text + run of 35 'r' + flat "xyz".
CORD sample() {
    // Static, because the returned rope can point into this array after the function has ended.
    static const char middle[] = "0123456789012345678901234567890123456789";
    // 81 characters in all: "abc" at 0 to 2, the digits at 3 to 42, the run at 43 to 77 and "xyz"
    // at 78 to 80. The start positions in the tests rely on this layout.
    return CORD_cat(CORD_cat("abc", middle), CORD_cat(CORD_repeat_char('r', 35), "xyz"));
}

} // namespace

TEST(CordIter, PiecesForFlatLeavesCharactersForComputedOnes) {
    Log log;
    // Starting at 1 shortens the first piece to "bc". The run has no stored text, so its 35
    // characters arrive through log_char.
    EXPECT_EQ(CORD_iter5(sample(), 1, log_char, log_piece, &log), 0);
    EXPECT_EQ(log.seen, "[bc][0123456789012345678901234567890123456789]" + std::string(35, 'r') + "[xyz]");

    Log skipping;
    // Position 45 is two characters into the run that starts at 43, so 33 remain; the leaves
    // before it are skipped without a callback.
    CORD_iter5(sample(), 45, log_char, log_piece, &skipping);
    EXPECT_EQ(skipping.seen, std::string(33, 'r') + "[xyz]");

    Log by_char;
    // Without a piece callback, flat leaves are delivered character by character as well.
    CORD_iter5(sample(), 0, log_char, nullptr, &by_char);
    EXPECT_EQ(by_char.seen, "abc0123456789012345678901234567890123456789" + std::string(35, 'r') + "xyz");
    EXPECT_EQ(CORD_iter5(nullptr, 0, log_char, log_piece, &by_char), 0);
}

TEST(CordIter, FirstNonZeroResultEndsTheIteration) {
    Log log;
    log.stop_at = 'r';
    EXPECT_EQ(CORD_iter5(sample(), 0, log_char, nullptr, &log), 7);
    // The log ends with the first 'r', at index 43: nothing after it was visited.
    EXPECT_EQ(log.seen, "abc0123456789012345678901234567890123456789r");
    Log pieces;
    pieces.stop_at = '5';
    EXPECT_EQ(CORD_iter5(sample(), 0, log_char, log_piece, &pieces), 9);
    EXPECT_EQ(pieces.seen, "[abc][0123456789012345678901234567890123456789]");
}

TEST(CordIter, StartAtTheEnd) {
    Log log;
    // Starting exactly at the end of a computed leaf is an empty iteration with result 0. When the
    // last leaf is flat, as in the two cases below, the same start is a fatal error.
    EXPECT_EQ(CORD_iter5(CORD_repeat_char('r', 40), 40, log_char, nullptr, &log), 0);
    EXPECT_EQ(log.seen, "");
    EXPECT_DEATH(CORD_iter5("abc", 3, log_char, nullptr, &log), "2nd arg to CORD_iter5 too big");
    EXPECT_DEATH(CORD_iter5(sample(), 81, log_char, nullptr, &log), "2nd arg to CORD_iter5 too big");
}

TEST(CordBlockIter, RunsOfLanguageRecords) {
    CORD record = CORD_cat(CORD_repeat_char('T', 40), CORD_repeat_char('A', 3));
    // The 40 'T' are a function node and the 3 'A' a flat text; both are reported as one run with
    // a count.
    EXPECT_EQ(runs_of(record, 0), (Runs{{'T', 40}, {'A', 3}}));
    EXPECT_EQ(runs_of(record, 39), (Runs{{'T', 1}, {'A', 3}}));
    EXPECT_EQ(runs_of(record, 41), (Runs{{'A', 2}}));
    EXPECT_EQ(runs_of("TTAAA", 1), (Runs{{'T', 1}, {'A', 3}}));
    // Within a flat leaf only adjacent equal characters are counted together, so the two 'T' stay
    // separate runs.
    EXPECT_EQ(runs_of("TAT", 0), (Runs{{'T', 1}, {'A', 1}, {'T', 1}}));
    EXPECT_EQ(runs_of(nullptr, 0), Runs{});

    // Neighbouring leaves of one letter are reported apart.
    CORD neighbours = CORD_cat(CORD_repeat_char('T', 40), CORD_repeat_char('T', 50));
    EXPECT_EQ(runs_of(neighbours, 0), (Runs{{'T', 40}, {'T', 50}}));

    // A window of a long run is a substring node over the run.
    CORD window = CORD_substr(CORD_repeat_char('H', 1000), 100, 500, 0);
    ASSERT_TRUE(CORD_is_substring(window));
    // The window covers 500 characters of the run; starting 20 into it leaves 480.
    EXPECT_EQ(runs_of(window, 20), (Runs{{'H', 480}}));
    EXPECT_EQ(runs_of(CORD_cat("xx", window), 0), (Runs{{'x', 2}, {'H', 500}}));
}

TEST(CordBlockIter, ReportsTheFirstNonZeroResult) {
    // The lambda captures nothing, so it converts to a plain function pointer; the counter travels
    // through data instead.
    auto stop_on_a = [](char c, size_t, void* data) -> int {
        ++*static_cast<int*>(data);
        return c == 'A' ? 5 : 0;
    };
    int calls = 0;
    CORD record = CORD_cat(CORD_repeat_char('T', 40), "AAB");
    EXPECT_EQ(CORD_block_iter(record, 0, stop_on_a, &calls), 5);
    // One call for the whole run of 'T' and one for the two 'A', which ends the iteration before
    // 'B'.
    EXPECT_EQ(calls, 2);
}

TEST(CordBlockIter, OtherComputedLeavesAreInternalErrors) {
    static char long_flat[401];
    for (int i = 0; i < 400; i++)
        long_flat[i] = 'x';
    static char computed[40] = "computed characters of some function";
    // 350 characters are too many for a flat copy, so this is a substring node over flat text. The
    // rope over_function below is the same window over a function node, which uses a different
    // access function and so gives a different message.
    CORD over_flat = CORD_substr(long_flat, 0, 350, 400);
    CORD function = CORD_from_fn(text_at, computed, 40);
    CORD over_function = CORD_substr(CORD_from_fn(text_at, long_flat, 400), 0, 350, 0);
    Runs runs;
    // A death test runs its statement in a child process, so the checks after it still execute.
    EXPECT_DEATH(CORD_block_iter(over_flat, 0, log_run, &runs), "CORD_block_iter:CORD_index_access_fn should not happen");
    EXPECT_DEATH(CORD_block_iter(over_function, 0, log_run, &runs),
                 "CORD_block_iter:CORD_apply_access_fn:unknown_fn should not happen");
    EXPECT_DEATH(CORD_block_iter(function, 0, log_run, &runs), "CORD_block_iter:unknown_fn should not happen");
    EXPECT_DEATH(CORD_block_iter("abc", 3, log_run, &runs), "2nd arg to CORD_iter5 too big");
}

TEST(CordFillBuf, CopiesExactlyTheWindow) {
    struct Case {
        size_t i;
        size_t n;
    };
    // Must spell out the same 81 characters as sample().
    const std::string text = "abc0123456789012345678901234567890123456789" + std::string(35, 'r') + "xyz";
    // The windows take in the whole rope, part of one leaf, the step from "abc" to the digits, the
    // step from digits to run (3 + 7 characters), the last character, and the run's tail up to the
    // end.
    for (Case c : {Case{0, 81}, Case{1, 2}, Case{2, 5}, Case{40, 10}, Case{80, 1}, Case{45, 36}}) {
        // The extra '#' is a guard: it must survive, so the copy may neither overrun the window
        // nor add a terminator.
        std::string buf(c.n + 1, '#');
        CORD_fill_buf(sample(), c.i, c.n, &buf[0]);
        EXPECT_EQ(buf, text.substr(c.i, c.n) + "#") << c.i << "," << c.n;
    }
}
