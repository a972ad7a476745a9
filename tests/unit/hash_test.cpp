// Hash and HashString: put/get/remove results, the growth points, the bucket
// order of listings (also after growth and for keys with equal codes), and
// lookups by keys that are ropes rather than flat text.
#include "core/hash.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

String::Chars key(const char* text) { return String::Chars(text, 0); }

// A key text in the collected heap, for tests that make many keys.
const char* numbered_key(int i) {
    char text[16];
    snprintf(text, sizeof text, "k%d", i);
    return safe_strdup(text);
}

template <typename Table> std::vector<std::string> keys_in_bucket_order(const Table& table) {
    std::vector<std::string> keys;
    table.for_each([&](CORD k, int) { keys.push_back(CORD_to_const_char_star(k, 0)); });
    return keys;
}

template <typename Table> std::vector<std::string> keys_in_reversed_chains(const Table& table) {
    std::vector<std::string> keys;
    table.for_each_chain_reversed([&](CORD k, int) { keys.push_back(CORD_to_const_char_star(k, 0)); });
    return keys;
}

typedef std::vector<std::string> Keys;

}  // namespace

TEST(HashString, PutReportsReplacementAndNullRemoves) {
    HashString<int> table;
    EXPECT_FALSE(table.put(key("a"), 1));
    EXPECT_TRUE(table.put(key("a"), 2));
    EXPECT_EQ(table.get(key("a")), 2);
    EXPECT_EQ(table.count(), 1);

    // A null value for an absent key changes nothing.
    EXPECT_FALSE(table.put(key("b"), 0));
    EXPECT_EQ(table.count(), 1);
    EXPECT_EQ(table.used(), 1);

    // A null value for a present key removes it and still answers false.
    EXPECT_FALSE(table.put(key("a"), 0));
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(table.get(key("a")), 0);

    EXPECT_FALSE(table.remove(key("a")));
    table.put(key("c"), 3);
    EXPECT_TRUE(table.remove(key("c")));
    EXPECT_EQ(table.get(key("c")), 0);
}

TEST(HashString, KeysWithEqualCodesAreToldApart) {
    // "aQ" and "bA" both hash to 1633.
    ASSERT_EQ(key("aQ").hash(), key("bA").hash());
    HashString<int> table;
    table.put(key("aQ"), 1);
    table.put(key("bA"), 2);
    EXPECT_EQ(table.get(key("aQ")), 1);
    EXPECT_EQ(table.get(key("bA")), 2);
    EXPECT_EQ(table.used(), 1);
    table.remove(key("bA"));
    EXPECT_EQ(table.get(key("aQ")), 1);
    EXPECT_EQ(table.get(key("bA")), 0);
}

TEST(HashString, GrowthComesAtFixedUsedCounts) {
    struct Growth {
        int used_before;
        int allocated_after;
    };
    std::vector<Growth> seen;
    HashString<int> table;
    for (int i = 0; i < 300; i++) {
        int used = table.used();
        int allocated = table.allocated();
        table.put(key(numbered_key(i)), i + 1);
        if (table.allocated() != allocated)
            seen.push_back({used, table.allocated()});
    }
    const Growth expected[] = {{4, 11}, {9, 19}, {15, 53}, {40, 107}, {81, 223}};
    ASSERT_GE(seen.size(), 5u);
    for (size_t i = 0; i < 5; i++) {
        EXPECT_EQ(seen[i].used_before, expected[i].used_before) << "growth " << i;
        EXPECT_EQ(seen[i].allocated_after, expected[i].allocated_after) << "growth " << i;
    }
    EXPECT_EQ(table.count(), 300);
    for (int i = 0; i < 300; i++)
        ASSERT_EQ(table.get(key(numbered_key(i))), i + 1);
}

TEST(HashString, GrowthIsDecidedBeforeTheKeyIsLookedUp) {
    // "a" to "d" have the codes 97 to 100: four different buckets of five.
    HashString<int> table;
    for (const char* k : {"a", "b", "c", "d"})
        table.put(key(k), 1);
    EXPECT_EQ(table.allocated(), 5);
    EXPECT_EQ(table.used(), 4);
    EXPECT_TRUE(table.put(key("a"), 2));
    EXPECT_EQ(table.allocated(), 11);
    EXPECT_EQ(table.allocates(), 1);
    EXPECT_EQ(table.used(), 4);
    EXPECT_EQ(table.get(key("a")), 2);
}

TEST(HashString, KeysThatFillEveryBucketAfterARebuildKeepTheTableGrowing) {
    // These keys fill only 12 of 19 buckets before the rebuild to 19 and all
    // 19 after it; counting non-empty buckets anew lets the table grow on.
    HashString<int> table;
    char names[2000][16];
    for (int i = 0; i < 2000; i++) {
        snprintf(names[i], sizeof names[i], "name_%d_x", i);
        table.put(key(names[i]), i + 1);
    }
    EXPECT_GE(table.allocated(), 1979);
    for (int i = 0; i < 2000; i++)
        ASSERT_EQ(table.get(key(names[i])), i + 1);
}

TEST(HashString, RemovalThatEmptiesABucketGivesItBack) {
    HashString<int> table;
    for (const char* k : {"a", "b", "c"})
        table.put(key(k), 1);
    for (const char* k : {"a", "b", "c"})
        table.remove(key(k));
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(table.used(), 0);
    EXPECT_EQ(table.allocated(), 5);
}

TEST(HashString, SteadyAddAndRemoveDoesNotGrowTheTable) {
    HashString<int> table;
    for (int i = 0; i < 10000; i++) {
        table.put(key(numbered_key(i)), 1);
        table.remove(key(numbered_key(i)));
    }
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(table.allocated(), 5);
}

TEST(HashString, ListsBucketByBucketNewestFirst) {
    // Codes: a 97, b 98, c 99, d 100, aQ and bA 1633; mod 5: a 2, b 3, c 4,
    // d 0, aQ/bA 3.
    HashString<int> table;
    for (const char* k : {"aQ", "bA", "a", "d", "c"})
        table.put(key(k), 1);
    EXPECT_EQ(keys_in_bucket_order(table), (Keys{"d", "a", "bA", "aQ", "c"}));
    EXPECT_EQ(keys_in_reversed_chains(table), (Keys{"d", "a", "aQ", "bA", "c"}));
}

TEST(HashString, GrowthReversesChainsItRebuilds) {
    // As above, then "l" (108) makes the table grow to 11 buckets: mod 11,
    // c 0, d 1, aQ/bA 5, a and l 9. The rebuild meets bA before aQ and puts
    // each at the head, so their order turns round; l joins a's bucket last.
    HashString<int> table;
    for (const char* k : {"aQ", "bA", "a", "d", "c", "l"})
        table.put(key(k), 1);
    ASSERT_EQ(table.allocated(), 11);
    EXPECT_EQ(table.used(), 4);
    EXPECT_EQ(keys_in_bucket_order(table), (Keys{"c", "d", "aQ", "bA", "l", "a"}));
    EXPECT_EQ(keys_in_reversed_chains(table), (Keys{"c", "d", "bA", "aQ", "a", "l"}));
}

TEST(HashString, ClearKeepsTheBucketCount) {
    HashString<int> table;
    for (int i = 0; i < 20; i++)
        table.put(key(numbered_key(i)), 1);
    int allocated = table.allocated();
    table.clear();
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(table.used(), 0);
    EXPECT_EQ(table.allocated(), allocated);
    EXPECT_TRUE(keys_in_bucket_order(table).empty());
    table.put(key("a"), 1);
    EXPECT_EQ(table.get(key("a")), 1);
}

TEST(HashString, RopeKeysFindFlatKeys) {
    const char* flat = "abcdefghijklmnopqrstuvwxyz0123456789";
    CORD rope = CORD_cat(CORD_substr(flat, 0, 20, 0), CORD_substr(flat, 20, 16, 0));
    ASSERT_TRUE(CORD_is_node(rope));
    HashString<int> table;
    table.put(key(flat), 7);
    EXPECT_EQ(table.get(String::Chars(rope)), 7);
    EXPECT_TRUE(table.put(String::Chars(rope), 8));
    EXPECT_EQ(table.count(), 1);

    // A run of 40 characters is a computed node; it finds its flat spelling.
    CORD run = CORD_repeat_char('x', 40);
    ASSERT_TRUE(CORD_is_function(run));
    table.put(String::Chars(run), 9);
    EXPECT_EQ(table.get(key(std::string(40, 'x').c_str())), 9);
}

TEST(Hash, OtherKeyTypesUseTheCodeTheCallerGives) {
    Hash<int, const char*> table;
    EXPECT_FALSE(table.put(7, 70, "seventy"));
    EXPECT_FALSE(table.put(7, 77, "seventy-seven"));
    EXPECT_STREQ(table.get(7, 70), "seventy");
    EXPECT_STREQ(table.get(7, 77), "seventy-seven");
    EXPECT_EQ(table.get(7, 71), nullptr);
    EXPECT_TRUE(table.remove(7, 70));
    EXPECT_EQ(table.count(), 1);
}
