/*
 * Runs test scenarios in forked children under a chosen environment. SetAppData and SetToday
 * change the environment of the calling process, which a child forked later inherits; a call
 * within a scenario stays in that child. The child sends its failures as text through a pipe and
 * exits with 1 if it had some. The parent reads the pipe to its end, then checks the exit status,
 * so a crash fails the test as well.
 */
#include "tests/userdata/user_data_test.h"

#include <gtest/gtest-spi.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "platform/standin/utf16.h"

namespace fs = std::filesystem;

namespace {

// The child's part: runs the scenario, writes what failed to report, and ends.
[[noreturn]] void RunInChild(const std::function<void()>& scenario, int report)
{
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        scenario();
    }
    bool failed = false;
    for (int i = 0; i < results.size(); ++i) {
        const ::testing::TestPartResult& result = results.GetTestPartResult(i);
        if (!result.failed())
            continue;
        failed = true;
        const std::string line = std::string(result.file_name() ? result.file_name() : "?") + ":" +
                                 std::to_string(result.line_number()) + ": " + result.message() + "\n";
        if (write(report, line.data(), line.size()) < 0)
            break;
    }
    // _exit skips the exit handlers and stdio buffers inherited from the test process, which are
    // the parent's to run and flush.
    _exit(failed ? 1 : 0);
}

std::string HowItEnded(int status)
{
    if (WIFEXITED(status))
        return "exited with " + std::to_string(WEXITSTATUS(status));
    return WIFSIGNALED(status) ? "died of signal " + std::to_string(WTERMSIG(status)) : "ended oddly";
}

}  // namespace

void UserDataTest::SetUp()
{
    SetAppData(Roaming());
    setenv("TZ", "UTC0", 1);
    unsetenv("QUARVINE_CLOCK");
}

void UserDataTest::TearDown()
{
    for (const char* name : {"APPDATA", "TZ", "QUARVINE_CLOCK"})
        unsetenv(name);
}

std::vector<std::string> UserDataTest::Tree() const
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Root()))
        names.push_back(fs::relative(entry.path(), Root()).string() + (entry.is_directory() ? "/" : ""));
    std::sort(names.begin(), names.end());
    return names;
}

void SetAppData(const fs::path& folder)
{
    setenv("APPDATA", ToUtf8(ToWindowsPath(folder).c_str()).c_str(), 1);
}

void SetToday(int year, int month, int day)
{
    struct tm noon = {};
    // 2015, 3, 7 becomes tm_year 115 and tm_mon 2.
    noon.tm_year = year - 1900;
    noon.tm_mon = month - 1;
    noon.tm_mday = day;
    noon.tm_hour = 12;
    setenv("QUARVINE_CLOCK", std::to_string(static_cast<long long>(timegm(&noon))).c_str(), 1);
}

void InFreshProcess(const std::function<void()>& scenario)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Text still buffered at the fork would be in both processes and could be printed twice.
    fflush(nullptr);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        close(ends[0]);
        RunInChild(scenario, ends[1]);
    }
    // While the parent holds a write end, read never reports the end of the pipe.
    close(ends[1]);
    std::string report;
    char chunk[4096];
    // Reads before waiting: a child with more to report than the pipe holds would block in write
    // and never exit.
    for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) > 0;)
        report.append(chunk, static_cast<size_t>(got));
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(HowItEnded(status), "exited with 0") << "the fresh process:\n" << report;
}
