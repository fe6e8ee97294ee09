/*
 * Pins what PathRemoveFileSpecW and PathAppendW leave in a MAX_PATH buffer that they edit in
 * place. Both tests walk a table: a row's path is copied into a fresh buffer, the call is made,
 * and the returned BOOL and the remaining text are compared with the row. A mismatch prints the
 * row's input and the loop goes on to the next row.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/standin/windows.h"

namespace {

// The result tells whether the text changed: a bare root, a bare drive and an empty path stay as
// they are and give FALSE, while "setup.exe" becomes empty and gives TRUE.
struct PathCase {
    std::u16string path;
    std::u16string expected;
    BOOL result;
};

TEST(PathRemoveFileSpecW, CutsTheLastNameAsWindowsDoes)
{
    const PathCase cases[] = {
        {u"C:\\dir\\setup.exe", u"C:\\dir", TRUE},
        {u"C:\\setup.exe", u"C:\\", TRUE},
        {u"C:\\", u"C:\\", FALSE},
        {u"C:", u"C:", FALSE},
        {u"\\tmp\\build\\host", u"\\tmp\\build", TRUE},
        {u"\\host", u"\\", TRUE},
        {u"\\\\server\\share\\setup.exe", u"\\\\server\\share", TRUE},
        {u"setup.exe", u"", TRUE},
        {u"", u"", FALSE},
    };
    for (const PathCase& c : cases) {
        // copy adds no terminator; the zeroed buffer supplies it, and stopping at MAX_PATH - 1
        // keeps the last unit zero.
        WCHAR path[MAX_PATH] = {};
        c.path.copy(path, MAX_PATH - 1);
        EXPECT_EQ(PathRemoveFileSpecW(path), c.result) << std::string(c.path.begin(), c.path.end());
        EXPECT_EQ(std::u16string(path), c.expected) << std::string(c.path.begin(), c.path.end());
    }
}

struct AppendCase {
    std::u16string path;
    std::u16string more;
    std::u16string expected;
    BOOL result;
};

// Results Windows gives; a ".." that would leave a relative path above its
// start leaves the root instead, as Microsoft documents for "..\\path1\\path2".
TEST(PathAppendW, JoinsAndFoldsAsWindowsDoes)
{
    // 243 characters, a separator and the 22 of the library's name make 266, too many for MAX_PATH
    // (260), so that row expects FALSE and an emptied buffer. The longest path has 256 and grows
    // to 258, which still fits with its terminator.
    const std::u16string deep = u"C:\\" + std::u16string(240, u'd');
    const std::u16string longest = u"C:\\" + std::u16string(253, u'd');
    // A second part with a drive or a double backslash replaces the first, while a single leading
    // backslash is joined below it. Folding then works on whole names: in "C:\a\..\b\." the ".."
    // cancels "a" and the "." drops out, but "..." and "dir." are ordinary names. Going up stops
    // at the root, so "C:\dir" with "..\..\x" gives "C:\x". A forward slash is no separator, as
    // "/tmp/x\y" shows.
    const AppendCase cases[] = {
        {u"C:\\dir", u"MBStatisticsUpload.dll", u"C:\\dir\\MBStatisticsUpload.dll", TRUE},
        {u"C:\\dir\\", u"MBStatisticsUpload.dll", u"C:\\dir\\MBStatisticsUpload.dll", TRUE},
        {u"C:\\dir", u"\\sub", u"C:\\dir\\sub", TRUE},
        {u"", u"MBStatisticsUpload.dll", u"MBStatisticsUpload.dll", TRUE},
        {u"", u"", u"\\", TRUE},
        {u"C:\\dir", u"", u"C:\\dir", TRUE},
        {u"C:\\a\\..\\b\\.", u"x.dll", u"C:\\b\\x.dll", TRUE},
        {u"C:\\dir", u"D:\\other.dll", u"D:\\other.dll", TRUE},
        {u"C:\\dir", u"D:x", u"D:x", TRUE},
        {u"C:\\dir", u"\\\\server\\x", u"\\\\server\\x", TRUE},
        {u"C:\\dir", u"..\\..\\x", u"C:\\x", TRUE},
        {u"C:\\dir", u"sub\\..\\x", u"C:\\dir\\x", TRUE},
        {u"C:\\dir", u"x\\", u"C:\\dir\\x\\", TRUE},
        {u"C:\\dir\\\\", u"x", u"C:\\dir\\\\x", TRUE},
        {u"C:\\a\\...\\b", u"x", u"C:\\a\\...\\b\\x", TRUE},
        {u"C:\\dir.", u"x", u"C:\\dir.\\x", TRUE},
        {u"C:", u"x", u"C:\\x", TRUE},
        {u"C:x", u"y", u"C:x\\y", TRUE},
        {u"C:\\..", u"x", u"C:\\x", TRUE},
        {u"\\..\\a", u"x", u"\\a\\x", TRUE},
        {u"\\\\server\\share\\..\\..", u"x", u"\\\\server\\x", TRUE},
        {u"\\\\?\\C:\\dir", u"x", u"\\\\?\\C:\\dir\\x", TRUE},
        {u"Z:\\tmp\\x", u"MBStatisticsUpload.dll", u"Z:\\tmp\\x\\MBStatisticsUpload.dll", TRUE},
        {u"/tmp/x", u"y", u"/tmp/x\\y", TRUE},
        {u"dir", u"x", u"dir\\x", TRUE},
        {u".\\path1\\path2", u"path3", u"path1\\path2\\path3", TRUE},
        {u"..\\path1\\path2", u"path3", u"\\path1\\path2\\path3", TRUE},
        {u"..", u"x", u"\\x", TRUE},
        {u"a\\..\\..\\b", u"c", u"\\b\\c", TRUE},
        {u"a\\..", u"c", u"\\c", TRUE},
        {u"a\\b\\..\\c", u"d", u"a\\c\\d", TRUE},
        {longest, u"x", longest + u"\\x", TRUE},
        {deep, u"MBStatisticsUpload.dll", u"", FALSE},
    };
    for (const AppendCase& c : cases) {
        WCHAR path[MAX_PATH] = {};
        c.path.copy(path, MAX_PATH - 1);
        EXPECT_EQ(PathAppendW(path, c.more.c_str()), c.result) << std::string(c.path.begin(), c.path.end());
        EXPECT_EQ(std::u16string(path), c.expected) << std::string(c.path.begin(), c.path.end()) << " + "
                                                   << std::string(c.more.begin(), c.more.end());
    }
}

}  // namespace
