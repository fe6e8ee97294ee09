/*
 * Checks the translation between Windows paths and Linux paths in both directions. ToLinuxPath is
 * run through a helper that folds its success flag and its output into one string, so a table can
 * list results and refusals alike. Drive Z is the Linux root, and other drives and network shares
 * have no Linux file.
 */
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <string>

#include "platform/standin/linux_paths.h"
#include "platform/standin/utf16.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

const char kNone[] = "(no Linux file)";

std::string LinuxPath(const std::u16string& path)
{
    std::string linuxPath;
    return ToLinuxPath(path.c_str(), linuxPath) ? linuxPath : kNone;
}

TEST(ToLinuxPath, ResolvesAsWindowsDoesOnDriveZ)
{
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string here = cwd;
    // At the end of the path all dots and blanks go, so "x. ." becomes "x". Within the path only a
    // single final dot goes: "x.\y" becomes "x/y", while "x..\y" and "x \y" keep theirs. A closing
    // backslash stays as a slash.
    const struct {
        std::u16string path;
        std::string linuxPath;
    } cases[] = {
        {u"Z:\\tmp\\x", "/tmp/x"},
        {u"z:/tmp/x", "/tmp/x"},
        {u"Z:\\", "/"},
        {u"Z:\\tmp\\x\\", "/tmp/x/"},
        {u"Z:\\tmp\\\\x", "/tmp/x"},
        {u"Z:\\tmp\\.\\x", "/tmp/x"},
        {u"Z:\\tmp\\missing\\..\\x", "/tmp/x"},
        {u"Z:\\..\\..\\x", "/x"},
        {u"Z:\\tmp\\x. .", "/tmp/x"},
        {u"Z:\\tmp\\x.\\y", "/tmp/x/y"},
        {u"Z:\\tmp\\x..\\y", "/tmp/x../y"},
        {u"Z:\\tmp\\x \\y", "/tmp/x /y"},
        {u"Z:\\tmp\\...", "/tmp/"},
        {u"Z:\\tmp\\J\u00FCrgen", "/tmp/J\xC3\xBCrgen"},
        {u"\\\\?\\Z:\\tmp\\x", "/tmp/x"},
        {u"\\tmp\\x", "/tmp/x"},
        {u"/tmp/x", "/tmp/x"},
        {u"x\\y", here + "/x/y"},
        {u"Z:x", here + "/x"},
        {u"..\\x", here.substr(0, here.rfind('/')) + "/x"},
        {u"C:\\tmp\\x", kNone},
        {u"C:x", kNone},
        {u"\\\\server\\share\\x", kNone},
        {u"\\\\?\\C:\\x", kNone},
        {u"", kNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinuxPath(c.path), c.linuxPath) << ToUtf8(c.path.c_str());
}

TEST(ToLinuxPath, FindsNamesRegardlessOfLetterCase)
{
    TempDir root;
    std::filesystem::create_directories(root.Path() / "Vestrel" / "userdata");
    WriteBytes(root.Path() / "Vestrel" / "userdata" / "userdata.ini", "");
    // These two names differ only in case, so the lookup below must prefer the exact spelling.
    WriteBytes(root.Path() / "Vestrel" / "Exact", "");
    WriteBytes(root.Path() / "Vestrel" / "EXACT", "");
    const std::u16string at = ToWindowsPath(root.Path());
    const std::string linuxPath = root.Path().string();
    EXPECT_EQ(LinuxPath(at + u"\\VESTREL\\UserData\\USERDATA.INI"), linuxPath + "/Vestrel/userdata/userdata.ini");
    // Names that exist take the spelling on disk; "new" does not exist and keeps the one given.
    EXPECT_EQ(LinuxPath(at + u"\\vestrel\\new\\"), linuxPath + "/Vestrel/new/");
    EXPECT_EQ(LinuxPath(at + u"\\Vestrel\\EXACT"), linuxPath + "/Vestrel/EXACT");
}

TEST(ToWindowsPath, PutsTheLinuxRootOnDriveZ)
{
    EXPECT_EQ(ToWindowsPath("/tmp/x/setup"), u"Z:\\tmp\\x\\setup");
    EXPECT_EQ(ToWindowsPath("/"), u"Z:\\");
    EXPECT_EQ(LinuxPath(ToWindowsPath("/tmp/J\xC3\xBCrgen")), "/tmp/J\xC3\xBCrgen");
}

}  // namespace
