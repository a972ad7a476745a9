// LinkedHash: insertion order under replace, remove and re-put, the insertion
// list's ends after removals, put_if_absent, growth under the same rule as
// HashString, clear, and copies.
#include "core/linked_hash.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

String::Chars key(const char* text) { return String::Chars(text, 0); }

// Values are plain ints, with 0 in the part of the null value: get gives it for a missing key, and
// putting it removes.
typedef std::vector<std::pair<std::string, int>> Entries;

// The pairs in listing order, read both through for_each and along the
// insertion list by hand, which must agree.
Entries entries_of(const LinkedHash<int>& table) {
    Entries listed;
    table.for_each([&](CORD k, int v) { listed.emplace_back(CORD_to_const_char_star(k, 0), v); });
    Entries walked;
    // Following next by hand would show a link that for_each hides, and the count check catches a
    // pair dropped from the list but still counted.
    for (const LinkedHash<int>::Pair* pair = table.first(); pair; pair = pair->next)
        walked.emplace_back(CORD_to_const_char_star(pair->key, 0), pair->value);
    EXPECT_EQ(listed, walked);
    EXPECT_EQ(listed.size(), static_cast<size_t>(table.count()));
    return listed;
}

class LinkedHashAbc : public ::testing::Test {
protected:
    LinkedHash<int> table;
    void SetUp() override {
        table.put(key("a"), 1);
        table.put(key("b"), 2);
        table.put(key("c"), 3);
    }
};

}  // namespace

TEST_F(LinkedHashAbc, ReplacedValueKeepsItsPlace) {
    // put returns true when the key was already there and false when it is new.
    EXPECT_TRUE(table.put(key("b"), 20));
    EXPECT_EQ(entries_of(table), (Entries{{"a", 1}, {"b", 20}, {"c", 3}}));
}

TEST_F(LinkedHashAbc, RemovedAndPutAgainGoesToTheEnd) {
    EXPECT_TRUE(table.remove(key("b")));
    EXPECT_FALSE(table.remove(key("b")));
    EXPECT_FALSE(table.put(key("b"), 22));
    EXPECT_EQ(entries_of(table), (Entries{{"a", 1}, {"c", 3}, {"b", 22}}));
}

TEST_F(LinkedHashAbc, NewKeyAfterRemovingTheNewestFollowsTheNowNewest) {
    // Removing the newest pair must move the list's tail back to b, or d would be linked behind a
    // pair that is gone. Removing a then tests the head in the same way.
    table.remove(key("c"));
    table.put(key("d"), 4);
    EXPECT_EQ(entries_of(table), (Entries{{"a", 1}, {"b", 2}, {"d", 4}}));
    table.remove(key("a"));
    table.put(key("e"), 5);
    EXPECT_EQ(entries_of(table), (Entries{{"b", 2}, {"d", 4}, {"e", 5}}));
}

TEST_F(LinkedHashAbc, RemovingEveryKeyLeavesAnEmptyList) {
    // The order takes a middle pair, then the tail, then the only pair left, so both ends of the
    // list must be reset for the later put of z to work.
    for (const char* k : {"b", "c", "a"})
        EXPECT_TRUE(table.remove(key(k)));
    EXPECT_EQ(table.first(), nullptr);
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(table.used(), 0);  // the emptied buckets are given back
    table.put(key("z"), 26);
    EXPECT_EQ(entries_of(table), (Entries{{"z", 26}}));
}

TEST_F(LinkedHashAbc, NullValueRemoves) {
    // Putting 0 returns false whether the key was there, as a was, or not, as x was not, and x
    // leaves no pair behind.
    EXPECT_FALSE(table.put(key("a"), 0));
    EXPECT_FALSE(table.put(key("x"), 0));
    EXPECT_EQ(table.get(key("a")), 0);
    EXPECT_EQ(entries_of(table), (Entries{{"b", 2}, {"c", 3}}));
}

TEST_F(LinkedHashAbc, PutIfAbsentKeepsExistingValues) {
    EXPECT_TRUE(table.put_if_absent(key("a"), 10));
    EXPECT_FALSE(table.put_if_absent(key("d"), 4));
    // A zero value removes here too: b goes although it exists, and the result is false, unlike
    // for the kept a.
    EXPECT_FALSE(table.put_if_absent(key("b"), 0));
    EXPECT_EQ(entries_of(table), (Entries{{"a", 1}, {"c", 3}, {"d", 4}}));
}

TEST_F(LinkedHashAbc, PutIfAbsentGrowsBeforeLookingUp) {
    table.put(key("d"), 4);
    // Four of five buckets are in use, enough for the next insertion to grow the table. The call
    // for a adds nothing, yet the table still goes to 11, since growth comes before the lookup.
    ASSERT_EQ(table.used(), 4);
    ASSERT_EQ(table.allocated(), 5);
    EXPECT_TRUE(table.put_if_absent(key("a"), 10));
    EXPECT_EQ(table.allocated(), 11);
    EXPECT_EQ(table.get(key("a")), 1);
}

TEST(LinkedHash, GrowthKeepsInsertionOrder) {
    LinkedHash<int> table;
    Entries expected;
    for (int i = 0; i < 200; i++) {
        char text[16];
        snprintf(text, sizeof text, "key%d", i);
        // text is overwritten in each round, so each key gets its own copy. Values start at 1
        // because 0 would remove, which is why key150 holds 151.
        table.put(key(safe_strdup(text)), i + 1);
        expected.emplace_back(text, i + 1);
    }
    EXPECT_GT(table.allocated(), 53);
    EXPECT_EQ(entries_of(table), expected);
    EXPECT_EQ(table.get(key("key150")), 151);
}

TEST_F(LinkedHashAbc, ClearEmptiesAndKeepsTheBucketCount) {
    for (const char* k : {"d", "e", "f"})
        table.put(key(k), 9);
    // Six keys have taken the table past its first 5 buckets, so keeping the count can be told
    // apart from going back to the starting size.
    int allocated = table.allocated();
    ASSERT_EQ(allocated, 11);
    table.clear();
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(table.used(), 0);
    EXPECT_EQ(table.allocated(), allocated);
    EXPECT_EQ(table.first(), nullptr);
    EXPECT_EQ(table.get(key("a")), 0);
    // Put in the reverse of their first order, to show that nothing of the old list is left.
    table.put(key("b"), 2);
    table.put(key("a"), 1);
    EXPECT_EQ(entries_of(table), (Entries{{"b", 2}, {"a", 1}}));
}

TEST_F(LinkedHashAbc, CopyKeepsOrderSizeAndCountsAndIsIndependent) {
    for (const char* k : {"d", "e", "f"})
        table.put(key(k), 9);
    // Moves b to the end, giving a, c, d, e, f, b, so that a copy listing the pairs in another
    // order is noticed.
    table.remove(key("b"));
    table.put(key("b"), 2);
    LinkedHash<int> copy(table);
    EXPECT_EQ(entries_of(copy), entries_of(table));
    EXPECT_EQ(copy.allocates(), table.allocates());
    EXPECT_EQ(copy.allocated(), table.allocated());
    EXPECT_EQ(copy.used(), table.used());

    // One replacement, one removal and one new key change the copy's values, links and tail in
    // turn; the table must show none of them.
    copy.put(key("a"), 100);
    copy.remove(key("c"));
    copy.put(key("g"), 7);
    EXPECT_EQ(table.get(key("a")), 1);
    EXPECT_EQ(table.get(key("c")), 3);
    EXPECT_EQ(table.get(key("g")), 0);
    EXPECT_EQ(entries_of(copy), (Entries{{"a", 100}, {"d", 9}, {"e", 9}, {"f", 9}, {"b", 2}, {"g", 7}}));
}
