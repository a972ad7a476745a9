// The front end's log line and the request description filled from the CGI
// environment: what is not visible from outside the process.
#include "engine/front_end.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/exception.h"

namespace {

// The log path, the CGI variables and front_state belong to the whole process, so whatever a test
// sets is undone in TearDown; otherwise the next test would see, for instance, cgi_mode still
// true.
class Environment : public ::testing::Test {
protected:
    void TearDown() override {
        for (const char* name : {"CGI_ZORVEL_LOG", "DOCUMENT_ROOT", "PATH_INFO", "SCRIPT_NAME", "REQUEST_URI",
                                 "QUERY_STRING", "REQUEST_METHOD"})
            unsetenv(name);
        front_state = Front_state();
    }
};

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST_F(Environment, LogLineSqueezesWhitespaceAndCutsLongMessages) {
    std::string path = ::testing::TempDir() + "front_end_test.log";
    // Lines are appended to the log, so one left by an earlier run would be taken for the first
    // line here.
    unlink(path.c_str());
    setenv("CGI_ZORVEL_LOG", path.c_str(), 1);
    // The whitespace comes partly from the format and partly from the argument. Both runs shrink
    // to one space, "a b" followed by " c", so the squeezing has to cover the formatted message
    // and not just the format.
    front_log(&front_context, "a \t\r\n b%s", "\n\nc");
    std::string long_text(5000, 'x');
    front_log(&front_context, "%s", long_text.c_str());
    std::string log = read_file(path);
    size_t first_end = log.find('\n');
    ASSERT_NE(first_end, std::string::npos);
    std::string first = log.substr(0, first_end);
    size_t message_start = first.find("] ", first.find("] ") + 2) + 2;  // after "[time] [pid] "
    EXPECT_EQ(first.substr(message_start), "a b c [no request info]");
    std::string second = log.substr(first_end + 1);
    // Of the 5000 characters exactly 4095 remain: a run of 4095 stands right before the suffix,
    // and the next check finds no run of 4096.
    EXPECT_NE(second.find(std::string(4095, 'x') + " [no request info]\n"), std::string::npos);
    EXPECT_EQ(second.find(std::string(4096, 'x')), std::string::npos);
}

TEST_F(Environment, DocumentRootIsDerivedFromPathInfo) {
    front_state.cgi_mode = true;
    setenv("PATH_INFO", "/a.html", 1);
    setenv("SCRIPT_NAME", "/a.html", 1);
    Cgi_request request;
    // The root is the file path with PATH_INFO taken off its end: "/www/site/a.html" without
    // "/a.html" leaves "/www/site". With no REQUEST_METHOD the method falls back to GET.
    fill_cgi_request(request, "/www/site/a.html", nullptr);
    EXPECT_STREQ(request.document_root, "/www/site");
    EXPECT_STREQ(request.uri, "/a.html");
    EXPECT_STREQ(request.method, "GET");

    setenv("PATH_INFO", "/much/longer/than/the/script.html", 1);
    setenv("SCRIPT_NAME", "/much/longer/than/the/script.html", 1);
    // PATH_INFO has 33 characters here and the file path only 7, so there is nothing left to take
    // it from; the root must come out empty and not from a negative length.
    fill_cgi_request(request, "/x.html", nullptr);
    EXPECT_STREQ(request.document_root, "");
}

TEST_F(Environment, CommandLineRequestUsesCurrentDirectory) {
    char cwd[1024];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    Cgi_request request;
    fill_cgi_request(request, "/x/y.z", nullptr);
    // Outside CGI mode the root ends with a slash, unlike the root derived from PATH_INFO above.
    EXPECT_EQ(std::string(request.document_root), std::string(cwd) + "/");
    EXPECT_STREQ(request.uri, "");
    EXPECT_STREQ(request.method, "GET");
    EXPECT_STREQ(request.path_translated, "/x/y.z");
}

TEST_F(Environment, MissingPathInfoWithoutDocumentRootIsAnException) {
    front_state.cgi_mode = true;
    Cgi_request request;
    try {
        fill_cgi_request(request, "/x.html", nullptr);
        // Reached only when the call returns normally, so a missing exception fails the test
        // instead of passing unnoticed.
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.type(), "zorvel.runtime");
        EXPECT_STREQ(e.comment(), "CGI: no PATH_INFO defined(in reinventing DOCUMENT_ROOT)");
    }
}

TEST(FullPath, AbsoluteRelativeAndNull) {
    char buffer[zv_path_buffer_size];
    // A null name gives an empty string, whereas a null result is kept for a path that does not
    // fit.
    EXPECT_STREQ(zv_full_path(nullptr, buffer), "");
    EXPECT_STREQ(zv_full_path("/a/b.z", buffer), "/a/b.z");
    char cwd[1024];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    EXPECT_EQ(std::string(zv_full_path("b.z", buffer)), std::string(cwd) + "/b.z");
}

TEST(FullPath, TooLongIsRefusedNotCut) {
    char buffer[zv_path_buffer_size];
    // One slash and size - 2 letters make size - 1 characters, which with the closing NUL fill the
    // buffer exactly. One more letter must be refused.
    std::string fits = "/" + std::string(zv_path_buffer_size - 2, 'a');
    EXPECT_STREQ(zv_full_path(fits.c_str(), buffer), fits.c_str());
    std::string too_long = fits + "b";
    EXPECT_EQ(zv_full_path(too_long.c_str(), buffer), nullptr);
    // This name already fills the buffer without room for its NUL, before the current directory is
    // put in front of it.
    std::string relative(zv_path_buffer_size, 'r');
    EXPECT_EQ(zv_full_path(relative.c_str(), buffer), nullptr);
}

TEST_F(Environment, SignalIsLoggedAtTheNextSafePointNotInItsHandler) {
    std::string path = ::testing::TempDir() + "front_end_signal_test.log";
    unlink(path.c_str());
    setenv("CGI_ZORVEL_LOG", path.c_str(), 1);
    const char* failed = nullptr;
    ASSERT_TRUE(front_install_signal_handlers(&failed));
    // raise() returns after the handler has run, so the empty log on the next line shows that the
    // handler only noted the signal. The line is written by front_log_pending_signals, which also
    // clears the note, as the repeated call shows.
    raise(SIGUSR1);
    EXPECT_EQ(read_file(path), "");
    front_log_pending_signals();
    std::string log = read_file(path);
    EXPECT_NE(log.find("SIGUSR1 received before or after processing request [no request info]\n"), std::string::npos);
    front_log_pending_signals();
    EXPECT_EQ(read_file(path), log);  // written once
}
