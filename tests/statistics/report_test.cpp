// What one report carries and the line it ends with, where a case changes
// what the module reads between two reports of one process. Each test
// loads a fresh copy of the module; the upload library sits beside this
// test program. What one installer run shows is in the run tables.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "tests/support/debug_capture.h"
#include "tests/support/debug_lines.h"
#include "tests/support/file_bytes.h"
#include "tests/support/host_stack.h"
#include "tests/support/installer_sandbox.h"
#include "tests/support/loaded_module.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so the folder, module and stack start fresh. The
// environment belongs to the whole process and has to be set and cleared by hand.
class Reports : public ::testing::Test {
protected:
    // Init comes last, so that the module finds the folders, registry and clock of this test from
    // its first call on.
    void SetUp() override
    {
        fs::create_directories(Roaming());
        setenv("APPDATA", WindowsPath(Roaming()).c_str(), 1);
        setenv("QUARVINE_HKLM", (m_root.Path() / "hklm").c_str(), 1);
        setenv("QUARVINE_REPORTS", (m_root.Path() / "reports.txt").c_str(), 1);
        // Clock and time zone are pinned so that a report does not depend on when or where the
        // test runs.
        setenv("QUARVINE_CLOCK", "1772877600", 1);
        setenv("TZ", "UTC", 1);
        m_module.Init(m_stack);
    }
    void TearDown() override
    {
        // Includes QUARVINE_UPLOAD_RESULT, which only one test sets, so that its last value does
        // not leak into the next test.
        for (const char* name : {"APPDATA", "QUARVINE_HKLM", "QUARVINE_REPORTS", "QUARVINE_CLOCK",
                                 "QUARVINE_UPLOAD_RESULT", "TZ"})
            unsetenv(name);
    }

    fs::path Roaming() const { return m_root.Path() / "roaming"; }

    // May be called again in a test to change the value under the running module.
    void SetInstalledVersion(const std::string& text)
    {
        ThisTarget().SetHklmValue(m_root.Path(), "Software\\Marrowby Network\\Vestrel", "Version",
                                     Utf16Value(text));
    }

    void Call(const char* command, const std::u16string& argument)
    {
        m_stack.Push(argument);
        m_module.Command(command)(nullptr, m_stack.StringSize(), nullptr, m_stack.Head(), nullptr);
    }

    // Reads the file anew on each call and counts from 0 in sending order; at() throws for a
    // report that was never sent.
    SentReport Sent(size_t report) const { return ReadReports(m_root.Path() / "reports.txt").at(report); }

    // Members are destroyed in reverse order, so the folder outlives the module that uses it.
    TempDir m_root;
    LoadedModule m_module;
    HostStack m_stack;
};

// The 9.9 written between the uploads must not show, as the version found first is kept; a version
// set by command still takes its place.
TEST_F(Reports, TheInstalledVersionIsReadOnceFoundAndKept)
{
    SetInstalledVersion("2.1.0.5");
    Call("UploadStatistics", u"1");
    SetInstalledVersion("9.9");
    Call("UploadStatistics", u"2");
    Call("SetCurrVersion", u"3.0");
    Call("UploadStatistics", u"3");

    EXPECT_EQ(Sent(0).currentVersion, "2.1.0.5");
    EXPECT_EQ(Sent(1).currentVersion, "2.1.0.5");
    EXPECT_EQ(Sent(2).currentVersion, "3.0");
}

// An empty result is not kept, so a value that appears later reaches the next report.
TEST_F(Reports, AMissingInstalledVersionIsAskedForAgain)
{
    Call("UploadStatistics", u"1");
    SetInstalledVersion("2.1.0.5");
    Call("UploadStatistics", u"2");

    EXPECT_EQ(Sent(0).currentVersion, "");
    EXPECT_EQ(Sent(1).currentVersion, "2.1.0.5");
}

TEST_F(Reports, OnlyAResultOfOneIsSuccess)
{
    // The result is set before each call on the same module, and a fresh capture per round keeps
    // the last line that round's own.
    for (auto [result, line] : {std::pair<const char*, const char*>{"1", kSuccess},
                                {"0", kFailed},
                                {"2", kFailed},
                                {"-1", kFailed}}) {
        setenv("QUARVINE_UPLOAD_RESULT", result, 1);
        DebugCapture debug;
        Call("UploadStatistics", u"5");
        ASSERT_FALSE(debug.Lines().empty());
        EXPECT_EQ(debug.Lines().back(), line) << result;
    }
}

// The stream creates the file if needed but no folder, so Vestrel/userdata must exist once the
// first upload is done. The second report then shows that the id is read again and keeps its sign.
TEST_F(Reports, CarryTheUserIdTheDataFileHoldsOrZero)
{
    Call("UploadStatistics", u"1");
    std::ofstream(Roaming() / "Vestrel/userdata/userdata.ini", std::ios::app)
        << "[LumoraUserData]\r\nUserId=-42\r\n";
    Call("UploadStatistics", u"2");

    EXPECT_EQ(Sent(0).userId, "0");
    EXPECT_EQ(Sent(1).userId, "-42");
}
}  // namespace
