#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/standin/windows.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const INT kDefault = 77;

// Bytes no profile writer made: NULs, a lone CR, stray brackets, no final line break.
const char kJunkBytes[] = "\x00\xFF\xFE[\r\x01=\x80]]\n\x1A[0\n=\n\x00";
const std::string kJunk(kJunkBytes, sizeof kJunkBytes - 1);

class Profile : public ::testing::Test {
protected:
    void Put(const std::string& bytes) { WriteBytes(m_file, bytes); }
    std::string Bytes() const { return ReadBytes(m_file); }
    int Read(LPCWSTR section, LPCWSTR key) const
    {
        return static_cast<int>(GetPrivateProfileIntW(section, key, kDefault, m_path.c_str()));
    }
    BOOL Write(LPCWSTR section, LPCWSTR key, LPCWSTR value) const
    {
        return WritePrivateProfileStringW(section, key, value, m_path.c_str());
    }
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_folder.Path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    TempDir m_folder;
    fs::path m_file = m_folder.Path() / "userdata.ini";
    std::u16string m_path = WindowsPath(m_file);
};

// Reading

struct ValueCase {
    std::string line;
    int expected;
};

TEST_F(Profile, AValueReadsAsItsLeadingSignedDecimalNumber)
{
    const ValueCase cases[] = {
        {"Day=5", 5},
        {"Day = 42  ", 42},
        {"\tDay\t=\t-7\t", -7},
        {"Day=+3", 3},
        {"Day=12abc", 12},
        {"Day=abc", 0},
        {"Day=-", 0},
        {"Day=0x10", 0},
        {"Day=\"9\"", 9},
        {"Day='-9'", -9},
        {"Day=4294967297", 1},
        {"Day=-2147483648", -2147483647 - 1},
        {"Day=", kDefault},
        {"Day=   ", kDefault},
        {"Day=\"\"", kDefault},
        {"Day", kDefault},
    };
    for (const ValueCase& c : cases) {
        Put("[0]\r\n" + c.line + "\r\n");
        EXPECT_EQ(Read(u"0", u"Day"), c.expected) << c.line;
    }
}

TEST_F(Profile, NamesMatchRegardlessOfLetterCaseAndBlanks)
{
    Put("[ LumoraUserData ]\r\n  userid = 12 \r\n");
    EXPECT_EQ(Read(u"LumoraUserData", u"UserId"), 12);
    EXPECT_EQ(Read(u"LUMORAUSERDATA", u" USERID "), 12);
    EXPECT_EQ(Read(u"LumoraUser", u"UserId"), kDefault);
}

TEST_F(Profile, MissingFileSectionOrKeyReadsAsTheDefault)
{
    EXPECT_EQ(Read(u"0", u"Day"), kDefault);
    Put("Day=1\r\n[1]\r\nDay=2\r\n[0]\r\nMonth=3\r\n");
    EXPECT_EQ(Read(u"0", u"Day"), kDefault);
    EXPECT_EQ(Read(u"2", u"Day"), kDefault);
    EXPECT_EQ(Read(u"0", u"Month"), 3);
    const std::u16string missingFolder = WindowsPath(m_folder.Path() / "missing" / "userdata.ini");
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntW(u"0", u"Day", kDefault, missingFolder.c_str())), kDefault);
    const std::u16string folder = WindowsPath(m_folder.Path());
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntW(u"0", u"Day", kDefault, folder.c_str())), kDefault);
}

TEST_F(Profile, TheFirstSectionAndTheFirstKeyOfANameCount)
{
    Put("[0]\nDay=1\nday=2\n[0]\nMonth=3\n");
    EXPECT_EQ(Read(u"0", u"Day"), 1);
    EXPECT_EQ(Read(u"0", u"Month"), kDefault);
}

TEST_F(Profile, ReadsUtf16WithAByteOrderMark)
{
    Put(Utf16Le(u"; J\u00FCrgen\r\n[0]\r\nDay=7\r\n"));
    EXPECT_EQ(Read(u"0", u"Day"), 7);
}

TEST_F(Profile, BadInputReadsWithoutHarm)
{
    const std::string megabyte(1 << 20, 'x');
    const struct {
        std::string bytes;
        int expected;
    } cases[] = {
        {kJunk, kDefault},
        {kJunk + "\n[0]\nDay=3\n", 3},
        {"[0]\r\nno equals sign\r\nDay\r\nDay=4\r\n", 4},
        {"[0]\n" + megabyte + "\nDay=5\n", 5},
        {"[" + megabyte + "\n[0]\nDay=5\n", 5},
        {"[0]\nDay=" + megabyte + "\n", 0},
        {"[0]\r\nDay=6", 6},
        {"[0]\r\nDay=6\r", 6},
        {"\xFF\xFE", kDefault},
        {Utf16Le(u"[0]\r\nDay=8\r\n") + "A", 8},
        {Utf16Le(u"[0]\r\nDay=9"), 9},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Put(cases[i].bytes);
        EXPECT_EQ(Read(u"0", u"Day"), cases[i].expected) << "case " << i;
        EXPECT_EQ(Bytes(), cases[i].bytes) << "case " << i;
    }
}

// Writing

TEST_F(Profile, ANewFileIsPlainTextWithCrLf)
{
    EXPECT_TRUE(Write(u"0", u"Day", u"7"));
    EXPECT_EQ(Bytes(), "[0]\r\nDay=7\r\n");
    EXPECT_TRUE(Write(u"0", u"Month", u"2"));
    EXPECT_TRUE(Write(u"-5", u"Day", u"1"));
    EXPECT_EQ(Bytes(), "[0]\r\nDay=7\r\nMonth=2\r\n[-5]\r\nDay=1\r\n");
}

TEST_F(Profile, AWriteChangesOnlyTheOneValue)
{
    const std::string before =
        "; shared with the picture application\r\n"
        "[LumoraUserData]\r\nUserId=0\r\n\r\n"
        "[0]\r\n  DAY =  6  \r\nUnknown=kept as it is\r\n\r\n"
        "[1]\r\nDay=6\r\n";
    Put(before);
    EXPECT_TRUE(Write(u"0", u"Day", u"17"));
    std::string expected = before;
    expected.replace(expected.find("6  \r\nUnknown"), 1, "17");
    EXPECT_EQ(Bytes(), expected);
}

TEST_F(Profile, AMissingKeyGoesAtTheEndOfItsSection)
{
    Put("[0]\r\nDay=1\r\n; written by the picture application\r\n\r\n[1]\r\nDay=2\r\n");
    EXPECT_TRUE(Write(u"0", u"Month", u"3"));
    EXPECT_EQ(Bytes(), "[0]\r\nDay=1\r\n; written by the picture application\r\nMonth=3\r\n\r\n[1]\r\nDay=2\r\n");
}

TEST_F(Profile, NewLinesTakeTheFilesLineBreakAndSupplyAMissingOne)
{
    Put("[0]\nDay=1");
    EXPECT_TRUE(Write(u"0", u"Month", u"3"));
    EXPECT_EQ(Bytes(), "[0]\nDay=1\nMonth=3\n");
    EXPECT_TRUE(Write(u"1", u"Day", u"2"));
    EXPECT_EQ(Bytes(), "[0]\nDay=1\nMonth=3\n[1]\nDay=2\n");
}

TEST_F(Profile, Utf16StaysUtf16)
{
    const std::u16string before = u"; J\u00FCrgen \U0001F4F7\r\n[0]\r\nDay=6\r\n";
    Put(Utf16Le(before));
    EXPECT_TRUE(Write(u"0", u"Day", u"7"));
    EXPECT_TRUE(Write(u"0", u"Month", u"2"));
    EXPECT_TRUE(Write(u"J\u00FCrgen", u"Day", u"1"));
    EXPECT_EQ(Bytes(), Utf16Le(u"; J\u00FCrgen \U0001F4F7\r\n[0]\r\nDay=7\r\nMonth=2\r\n[J\u00FCrgen]\r\nDay=1\r\n"));
}

TEST_F(Profile, BadInputIsKeptByteForByte)
{
    const std::string megabyte(1 << 20, 'x');
    const struct {
        std::string before;
        std::string after;
    } cases[] = {
        {kJunk, kJunk + "\n[0]\nDay=5\n"},
        {"[0]\n" + megabyte + "\n", "[0]\n" + megabyte + "\nDay=5\n"},
        {"\xFF\xFE", Utf16Le(u"[0]\r\nDay=5\r\n")},
        {Utf16Le(u"[0]\r\nDay=1\r\n") + "A", Utf16Le(u"[0]\r\nDay=5\r\n") + "A"},
        {Utf16Le(u"[1]\r\n") + "A", Utf16Le(u"[1]\r\n[0]\r\nDay=5\r\n") + "A"},
        {"", "[0]\r\nDay=5\r\n"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Put(cases[i].before);
        EXPECT_TRUE(Write(u"0", u"Day", u"5")) << "case " << i;
        EXPECT_EQ(Bytes(), cases[i].after) << "case " << i;
    }
}

TEST_F(Profile, AWriteReplacesTheWholeFileAtOnce)
{
    Put("[0]\r\nDay=1\r\n");
    chmod(m_file.c_str(), 0640);
    int before = open(m_file.c_str(), O_RDONLY);
    ASSERT_GE(before, 0);

    EXPECT_TRUE(Write(u"0", u"Day", u"2"));

    char old[32] = {};
    EXPECT_EQ(pread(before, old, sizeof old - 1, 0), 12);
    EXPECT_STREQ(old, "[0]\r\nDay=1\r\n") << "the old file was not written over";
    close(before);
    EXPECT_EQ(Bytes(), "[0]\r\nDay=2\r\n");
    EXPECT_EQ(fs::status(m_file).permissions(), fs::perms(0640));
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"userdata.ini"}) << "no temporary file left";
}

TEST_F(Profile, AWriteThatCannotBeDoneLeavesEverythingAsItWas)
{
    const std::u16string missingFolder = WindowsPath(m_folder.Path() / "missing" / "userdata.ini");
    EXPECT_FALSE(WritePrivateProfileStringW(u"0", u"Day", u"1", missingFolder.c_str()));
    EXPECT_FALSE(fs::exists(m_folder.Path() / "missing"));
    const std::u16string folder = WindowsPath(m_folder.Path());
    EXPECT_FALSE(WritePrivateProfileStringW(u"0", u"Day", u"1", folder.c_str()));

    Put("[0]\r\nDay=1\r\n");
    EXPECT_FALSE(Write(nullptr, u"Day", u"2"));
    EXPECT_FALSE(Write(u"0", nullptr, u"2"));
    EXPECT_FALSE(Write(u"0", u"Day", nullptr));
    EXPECT_FALSE(WritePrivateProfileStringW(u"0", u"Day", u"2", u""));
    EXPECT_EQ(Bytes(), "[0]\r\nDay=1\r\n");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"userdata.ini"});
}

TEST_F(Profile, ReadOnlyFilesAndFoldersAreNotWritten)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    Put("[0]\r\nDay=1\r\n");
    chmod(m_file.c_str(), 0444);
    EXPECT_FALSE(Write(u"0", u"Day", u"2"));
    chmod(m_file.c_str(), 0644);
    chmod(m_folder.Path().c_str(), 0555);
    EXPECT_FALSE(Write(u"0", u"Day", u"2"));
    chmod(m_folder.Path().c_str(), 0755);
    EXPECT_EQ(Bytes(), "[0]\r\nDay=1\r\n");
}

}  // namespace
