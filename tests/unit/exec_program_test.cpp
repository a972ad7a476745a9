// The child-process runner with real /bin/sh scripts written by each test:
// arguments, environment, input, both outputs at volume, statuses, and the
// descriptors and signals a child must not get from us.
#include "services/exec_program.h"

#include <fcntl.h>

#include <csignal>
#include <string>

#include "core/exception.h"
#include "file_test_support.h"

namespace {

class Exec_program : public File_test {
protected:
    // Writes an executable /bin/sh script; returns its path.
    std::string script(const std::string& name, const std::string& body) {
        std::string file = write(name, "#!/bin/sh\n" + body);
        chmod(file.c_str(), 0755);
        return file;
    }

    Exec_result run(const std::string& program, const std::string& input = "",
                    const Exec_environment* environment = nullptr, const std::vector<std::string>& arguments = {}) {
        Array<const String*> argument_strings;
        for (const std::string& argument : arguments)
            argument_strings.push(&name_string(argument));
        char* bytes = safe_strdup(input.data(), input.size());
        return zv_exec_program(false, name_string(program), environment, argument_strings, bytes, input.size());
    }
};

std::string out_of(const Exec_result& result) { return std::string(result.out, result.out_length); }
std::string err_of(const Exec_result& result) {
    return result.err->is_empty() ? "" : std::string(result.err->flatten());
}

TEST_F(Exec_program, ArgumentsEnvironmentAndInputReachTheChild) {
    std::string program = script("echo.sh", "echo \"$@\"\necho \"$GREETING\"\ncat\n");
    Exec_environment environment;
    environment.put(String::Chars("GREETING", 0), String::Chars("hello", 0));
    Exec_result result = run(program, "from stdin\n", &environment, {"a", "b c"});
    EXPECT_EQ(out_of(result), "a b c\nhello\nfrom stdin\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(err_of(result), "");
}

TEST_F(Exec_program, ChildRunsInTheProgramsDirectoryWithOnlyItsEnvironment) {
    std::string program = script("where.sh", "pwd\necho \"[$HOME]\"\n");
    Exec_result result = run(program);
    char real_root[4096];
    ASSERT_NE(realpath(root.c_str(), real_root), nullptr);
    EXPECT_EQ(out_of(result), std::string(real_root) + "\n[]\n");
}

// Either stream alone far beyond a pipe's buffer, before the other is
// written and before the input is read, must not block the exchange.
TEST_F(Exec_program, LargeOutputOnBothStreamsWithLargeInputDoesNotBlock) {
    std::string program = script("flood.sh",
                                 "head -c 1048576 /dev/zero | tr '\\0' e >&2\n"
                                 "head -c 2097152 /dev/zero | tr '\\0' o\n"
                                 "wc -c\n");
    std::string input(3 * 1048576, 'i');
    Exec_result result = run(program, input);
    ASSERT_EQ(result.out_length, 2097152u + 8u);
    EXPECT_EQ(out_of(result).substr(2097152), "3145728\n");
    EXPECT_EQ(result.err->byte_length(), 1048576u);
    EXPECT_EQ(result.out[result.out_length], '\0');
}

TEST_F(Exec_program, ChildThatReadsNoInputEndsTheRunWithoutSigpipe) {
    std::string program = script("deaf.sh", "echo done\n");
    std::string input(4 * 1048576, 'x');
    signal(SIGPIPE, SIG_DFL);  // a stray SIGPIPE would kill this test process
    Exec_result result = run(program, input);
    EXPECT_EQ(out_of(result), "done\n");
    EXPECT_EQ(result.status, 0);
}

TEST_F(Exec_program, StatusesOfEndsAndSignals) {
    struct Case {
        const char* body;
        int status;
    } cases[] = {
        {"exit 0\n", 0},
        {"exit 7\n", 7},
        {"exit 255\n", 255},
        {"kill -9 $$\n", -2},
    };
    for (const Case& one : cases) {
        Exec_result result = run(script("status.sh", one.body));
        EXPECT_EQ(result.status, one.status) << one.body;
    }
}

// A child that stops itself is waited for until it really ends: here a
// grandchild continues it.
TEST_F(Exec_program, StoppedChildIsWaitedForUntilItEnds) {
    std::string program = script("stop.sh", "( sleep 0.3; kill -CONT $$ ) >/dev/null 2>&1 &\nkill -STOP $$\nexit 3\n");
    Exec_result result = run(program);
    EXPECT_EQ(result.status, 3);
}

TEST_F(Exec_program, ProgramThatCannotBeExecutedGivesItsErrorAsStatus) {
    std::string not_executable = write("plain.sh", "#!/bin/sh\necho no\n");
    chmod(not_executable.c_str(), 0644);
    EXPECT_EQ(run(not_executable).status, 243);  // -EACCES modulo 256
    Array<const String*> none;
    Exec_result forced = zv_exec_program(true, name_string(path("missing")), nullptr, none, "", 0);
    EXPECT_EQ(forced.status, 254);  // -ENOENT modulo 256
    EXPECT_EQ(forced.out_length, 0u);
    ASSERT_NE(forced.out, nullptr);
}

TEST_F(Exec_program, MissingProgramIsRefusedBeforeAnythingRuns) {
    try {
        run(path("missing"));
        FAIL() << "no exception";
    } catch (const Exception& exception) {
        EXPECT_STREQ(exception.type(), "file.missing");
        EXPECT_NE(std::string(exception.comment()).find("stat failed: No such file or directory (2)"),
                  std::string::npos);
    }
}

TEST_F(Exec_program, TooManyArgumentsAreRefused) {
    std::string program = script("args.sh", "echo $#\n");
    EXPECT_EQ(out_of(run(program, "", nullptr, std::vector<std::string>(100, "x"))), "100\n");
    try {
        run(program, "", nullptr, std::vector<std::string>(101, "x"));
        FAIL() << "no exception";
    } catch (const Exception& exception) {
        EXPECT_STREQ(exception.comment(), "too many arguments (101 > max 100)");
    }
}

TEST_F(Exec_program, WorkingDirectoryThatWouldBeCutIsRefused) {
    std::string deep = root;
    while (deep.size() <= exec_max_directory_length) {
        deep += "/" + std::string(200, 'd');
        ASSERT_EQ(mkdir(deep.c_str(), 0775), 0);
    }
    std::string program = deep + "/p.sh";
    FILE* out = fopen(program.c_str(), "w");
    ASSERT_NE(out, nullptr);
    fputs("#!/bin/sh\necho ran\n", out);
    fclose(out);
    chmod(program.c_str(), 0755);
    try {
        run(program);
        FAIL() << "no exception";
    } catch (const Exception& exception) {
        EXPECT_STREQ(exception.type(), "file.execute");
    }
}

// Only the three streams: a descriptor we hold open, even one without
// close-on-exec, is not there in the child.
TEST_F(Exec_program, ChildGetsNoDescriptorOfOursButItsThreeStreams) {
    // Held above the low numbers, which the shell's own pipes for the
    // commands below take while ls looks.
    int opened = open(write("held", "x").c_str(), O_RDONLY);
    ASSERT_GE(opened, 3);
    int held = fcntl(opened, F_DUPFD, 50);
    close(opened);
    ASSERT_GE(held, 50);
    std::string program = script("fds.sh", "ls /proc/$$/fd | sort -n | tr '\\n' ' '\n");
    Exec_result result = run(program);
    close(held);
    // The shell's own descriptor for reading its script may appear as well;
    // ours must not.
    std::string listed = " " + out_of(result);
    EXPECT_EQ(listed.substr(0, 7), " 0 1 2 ");
    EXPECT_EQ(listed.find(" " + std::to_string(held) + " "), std::string::npos) << listed;
}

TEST_F(Exec_program, NoDescriptorLeaksInTheParent) {
    std::string program = script("quiet.sh", "cat >/dev/null\necho x >&2\n");
    int before = open_descriptor_count();
    for (int i = 0; i < 20; ++i)
        run(program, "abc");
    EXPECT_EQ(open_descriptor_count(), before);
}

}  // namespace
