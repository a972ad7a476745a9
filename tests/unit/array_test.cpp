// Array: the capacity steps that push goes through, contents kept across
// growth, preallocation, and the out-of-memory report of the first item array.
#include "core/array.h"

#include <cstdint>

#include <gtest/gtest.h>

TEST(Array, CapacityAfterPushes) {
    struct Case {
        size_t pushes;
        size_t capacity;
    };
    const Case cases[] = {
        {0, 0}, {1, 3}, {3, 3}, {4, 5}, {5, 5}, {6, 7}, {32, 33}, {33, 33}, {34, 36}, {36, 36}, {37, 39},
    };
    for (const Case& c : cases) {
        Array<size_t> array;
        for (size_t i = 0; i < c.pushes; i++)
            array.push(i);
        EXPECT_EQ(array.count(), c.pushes) << c.pushes << " pushes";
        EXPECT_EQ(array.allocated(), c.capacity) << c.pushes << " pushes";
    }
}

TEST(Array, GrowthKeepsEveryElementInOrder) {
    Array<const char*> array;
    static const char texts[] = "abcdefghijklmnopqrstuvwxyz";
    for (int round = 0; round < 40; round++)
        for (const char& c : texts)
            array.push(&c);
    ASSERT_EQ(array.count(), 40 * sizeof texts);
    size_t i = 0;
    for (const char* element : array) {
        EXPECT_EQ(element, &texts[i % sizeof texts]) << "index " << i;
        i++;
    }
}

TEST(Array, PreallocatedArrayGrowsFromItsOwnSize) {
    Array<int> empty;
    EXPECT_EQ(empty.begin(), nullptr);

    Array<int> array(10);
    EXPECT_EQ(array.allocated(), 10u);
    EXPECT_EQ(array.count(), 0u);
    for (int i = 0; i < 10; i++)
        array.push(i);
    EXPECT_EQ(array.allocated(), 10u);
    array.push(10);
    EXPECT_EQ(array.allocated(), 12u);
    EXPECT_EQ(array.get(10), 10);
}

TEST(Array, PushReturnsTheArrayAndSetReplaces) {
    Array<int> array;
    array.push(1).push(2).push(3);
    array.set(1, 20);
    array[2] = 30;
    EXPECT_EQ(array.get(0), 1);
    EXPECT_EQ(array.get(1), 20);
    EXPECT_EQ(array.get(2), 30);
}

TEST(ArrayDeathTest, ExhaustedHeapEndsTheProcessNamingTheVerb) {
    EXPECT_DEATH(Array<uint64_t> huge(SIZE_MAX / 16), "failed to allocate");
}

// Small arrays step by a thirty-second; from 4096 elements on an array grows
// by half, so filling a large one copies its elements only a few times.
TEST(Array, LargeArraysGrowByHalf) {
    Array<size_t> array;
    while (array.allocated() < 4096)
        array.push(array.count());
    size_t large = array.allocated();
    while (array.count() < large + 1)
        array.push(array.count());
    EXPECT_EQ(array.allocated(), large + large / 2);
    for (size_t i = 0; i < array.count(); i++)
        ASSERT_EQ(array[i], i);
}
