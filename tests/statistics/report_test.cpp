// What one report carries and the line it ends with. Each test loads a fresh
// copy of the module; the upload library sits beside this test program.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "tests/support/debug_capture.h"
#include "tests/support/debug_lines.h"
#include "tests/support/host_stack.h"
#include "tests/support/installer_machine.h"
#include "tests/support/loaded_module.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class Reports : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(Roaming());
        setenv("APPDATA", WindowsPath(Roaming()).c_str(), 1);
        setenv("QUARVINE_HKLM", (m_root.Path() / "hklm").c_str(), 1);
        setenv("QUARVINE_REPORTS", (m_root.Path() / "reports.txt").c_str(), 1);
        setenv("QUARVINE_CLOCK", "1772877600", 1);
        setenv("TZ", "UTC", 1);
        m_module.Init(m_stack);
    }
    void TearDown() override
    {
        for (const char* name : {"APPDATA", "QUARVINE_HKLM", "QUARVINE_REPORTS", "QUARVINE_CLOCK",
                                 "QUARVINE_UPLOAD_RESULT", "TZ"})
            unsetenv(name);
    }

    fs::path Roaming() const { return m_root.Path() / "roaming"; }

    void SetInstalledVersion(const std::u16string& text, bool terminated = true)
    {
        fs::path key = m_root.Path() / "hklm/Software/Marrowby Network/Vestrel";
        fs::create_directories(key);
        std::ofstream file(key / "Version", std::ios::binary);
        file.write(reinterpret_cast<const char*>(text.c_str()), (text.size() + (terminated ? 1 : 0)) * 2);
    }

    void Call(const char* command, const std::u16string& argument)
    {
        m_stack.Push(argument);
        m_module.Command(command)(nullptr, m_stack.StringSize(), nullptr, m_stack.Head(), nullptr);
    }

    std::string Field(size_t report, size_t field) const
    {
        return ReadReports(m_root.Path() / "reports.txt").at(report).at(field);
    }

    TempDir m_root;
    LoadedModule m_module;
    HostStack m_stack;
};

const size_t kCurrentVersion = 2;
const size_t kReportDate = 3;
const size_t kUserId = 4;

TEST_F(Reports, TheInstalledVersionIsReadOnceFoundAndKept)
{
    SetInstalledVersion(u"2.1.0.5");
    Call("UploadStatistics", u"1");
    SetInstalledVersion(u"9.9");
    Call("UploadStatistics", u"2");
    Call("SetCurrVersion", u"3.0");
    Call("UploadStatistics", u"3");

    EXPECT_EQ(Field(0, kCurrentVersion), "2.1.0.5");
    EXPECT_EQ(Field(1, kCurrentVersion), "2.1.0.5");
    EXPECT_EQ(Field(2, kCurrentVersion), "3.0");
}

TEST_F(Reports, AMissingInstalledVersionIsAskedForAgain)
{
    Call("UploadStatistics", u"1");
    SetInstalledVersion(u"2.1.0.5");
    Call("UploadStatistics", u"2");

    EXPECT_EQ(Field(0, kCurrentVersion), "");
    EXPECT_EQ(Field(1, kCurrentVersion), "2.1.0.5");
}

TEST_F(Reports, AnInstalledVersionThatFillsTheBufferIsCutAndALongerOneIsNone)
{
    const std::u16string full(260, u'v');
    SetInstalledVersion(full, false);
    Call("UploadStatistics", u"1");
    EXPECT_EQ(Field(0, kCurrentVersion), std::string(260, 'v'));

    LoadedModule fresh;
    fresh.Init(m_stack);
    SetInstalledVersion(std::u16string(300, u'w'));
    m_stack.Push(u"2");
    fresh.Command("UploadStatistics")(nullptr, m_stack.StringSize(), nullptr, m_stack.Head(), nullptr);
    EXPECT_EQ(Field(1, kCurrentVersion), "");
}

TEST_F(Reports, OnlyAResultOfOneIsSuccess)
{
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

TEST_F(Reports, CarryTheLocalDateAfterLocalMidnight)
{
    // 2026-03-06 22:30 UTC is already 7 March three hours east.
    setenv("QUARVINE_CLOCK", "1772836200", 1);
    setenv("TZ", "EAST-3", 1);
    Call("UploadStatistics", u"1");
    EXPECT_EQ(Field(0, kReportDate), "2026-03-07");
}

TEST_F(Reports, CarryTheUserIdTheDataFileHoldsOrZero)
{
    Call("UploadStatistics", u"1");
    std::ofstream(Roaming() / "Vestrel/userdata/userdata.ini", std::ios::app)
        << "[LumoraUserData]\r\nUserId=-42\r\n";
    Call("UploadStatistics", u"2");

    EXPECT_EQ(Field(0, kUserId), "0");
    EXPECT_EQ(Field(1, kUserId), "-42");
}

TEST_F(Reports, WithoutADataFolderTheUserIdIsZero)
{
    setenv("APPDATA", WindowsPath(m_root.Path() / "missing").c_str(), 1);
    Call("UploadStatistics", u"1");
    EXPECT_EQ(Field(0, kUserId), "0");
    EXPECT_FALSE(fs::exists(m_root.Path() / "missing"));
}

}  // namespace
