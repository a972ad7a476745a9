// Destroying the request runs its cleanups, oldest first; a cleanup that
// fails ends the destruction with its exception instead of ending the
// process.
#include <gtest/gtest.h>

#include "core/exception.h"
#include "engine/cgi_request.h"
#include "engine/request.h"
#include "thrown_exception.h"

namespace {

int cleanups_run = 0;

void count_cleanup(void*) { ++cleanups_run; }
void failing_cleanup(void*) { throw Exception("test", nullptr, "cleanup failed"); }

TEST(RequestDestruction, RunsCleanupsAndLetsAFailureGoOn) {
    cleanups_run = 0;
    Cgi_request cgi{};
    Request* request = new Request(nullptr, cgi, L_AS_IS);
    request->pool().add_cleanup(count_cleanup, nullptr);
    request->pool().add_cleanup(failing_cleanup, nullptr);
    request->pool().add_cleanup(count_cleanup, nullptr);
    Exception e = thrown_exception([&] { delete request; });
    EXPECT_STREQ("cleanup failed", e.comment());
    EXPECT_EQ(1, cleanups_run);
}

TEST(RequestDestruction, CleanupsRunOnce) {
    cleanups_run = 0;
    Cgi_request cgi{};
    Request* request = new Request(nullptr, cgi, L_AS_IS);
    request->pool().add_cleanup(count_cleanup, nullptr);
    delete request;
    EXPECT_EQ(1, cleanups_run);
}

}  // namespace
