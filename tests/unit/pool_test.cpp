// Pool: cleanups run in registration order; a Pooled object destroyed early is
// not destroyed again; a throwing cleanup stops the rest.
#include "core/pool.h"

#include <string>

#include <gtest/gtest.h>

namespace {

std::string trail;

void note_a(void*) { trail += "a"; }
void note_b(void*) { trail += "b"; }
void throw_up(void*) { throw 1; }

class Noted : public Pooled {
public:
    Noted(Pool& pool, char name) : Pooled(pool), name_(name) {}
    ~Noted() override { trail += name_; }

private:
    char name_;
};

}  // namespace

TEST(Pool, RunsCleanupsInRegistrationOrder) {
    trail.clear();
    {
        Pool pool;
        for (int i = 0; i < 40; i++)  // beyond several growths of the item array
            pool.add_cleanup(i % 2 ? note_b : note_a, nullptr);
    }
    std::string expected;
    for (int i = 0; i < 40; i++)
        expected += i % 2 ? "b" : "a";
    EXPECT_EQ(trail, expected);
}

TEST(Pool, PooledObjectDestroyedEarlyIsNotDestroyedAgain) {
    trail.clear();
    {
        Pool pool;
        Noted* first = new (safe_malloc(sizeof(Noted))) Noted(pool, 'x');
        new (safe_malloc(sizeof(Noted))) Noted(pool, 'y');
        first->~Noted();
        EXPECT_EQ(trail, "x");
    }
    EXPECT_EQ(trail, "xy");
}

TEST(Pool, ThrowingCleanupStopsTheRest) {
    trail.clear();
    auto run = [] {
        Pool pool;
        pool.add_cleanup(note_a, nullptr);
        pool.add_cleanup(throw_up, nullptr);
        pool.add_cleanup(note_b, nullptr);
    };
    EXPECT_THROW(run(), int);
    EXPECT_EQ(trail, "a");
}
