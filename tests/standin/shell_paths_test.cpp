#include <gtest/gtest.h>

#include <string>

#include "platform/standin/windows.h"

namespace {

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

TEST(PathAppendW, AddsABackslashOnlyWhereNeeded)
{
    const std::u16string deep = u"C:\\" + std::u16string(240, u'd');
    const AppendCase cases[] = {
        {u"C:\\dir", u"MBStatisticsUpload.dll", u"C:\\dir\\MBStatisticsUpload.dll", TRUE},
        {u"C:\\dir\\", u"MBStatisticsUpload.dll", u"C:\\dir\\MBStatisticsUpload.dll", TRUE},
        {u"C:\\dir", u"\\sub", u"C:\\dir\\sub", TRUE},
        {u"", u"MBStatisticsUpload.dll", u"MBStatisticsUpload.dll", TRUE},
        {u"C:\\dir", u"", u"C:\\dir", TRUE},
        {u"C:\\a\\..\\b\\.", u"x.dll", u"C:\\b\\x.dll", TRUE},
        {u"C:\\dir", u"D:\\other.dll", u"D:\\other.dll", TRUE},
        {deep, u"MBStatisticsUpload.dll", u"", FALSE},
    };
    for (const AppendCase& c : cases) {
        WCHAR path[MAX_PATH] = {};
        c.path.copy(path, MAX_PATH - 1);
        EXPECT_EQ(PathAppendW(path, c.more.c_str()), c.result) << std::string(c.more.begin(), c.more.end());
        EXPECT_EQ(std::u16string(path), c.expected) << std::string(c.path.begin(), c.path.end());
    }
}

}  // namespace
