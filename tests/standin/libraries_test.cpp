#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <string>

#include "platform/standin/windows.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(LoadLibraryW, LoadsByWindowsPathAndFindsEntriesByPlainName)
{
    HMODULE library = LoadLibraryW(WindowsPath(UPLOAD_STANDIN_PATH).c_str());
    ASSERT_NE(library, nullptr);
    EXPECT_NE(GetProcAddress(library, "StatisticsUpload"), nullptr);
    EXPECT_EQ(GetProcAddress(library, "StatisticsUpload@4"), nullptr);
    EXPECT_EQ(GetProcAddress(library, "Missing"), nullptr);
}

TEST(LoadLibraryW, FailsOnFoldersMissingFilesAndEmptyNames)
{
    TempDir folder;
    EXPECT_EQ(LoadLibraryW(WindowsPath(folder.Path()).c_str()), nullptr);
    EXPECT_EQ(LoadLibraryW(WindowsPath(folder.Path() / "MBStatisticsUpload.dll").c_str()), nullptr);
    EXPECT_EQ(LoadLibraryW(u""), nullptr);
}

TEST(GetModuleFileNameW, GivesTheExecutableAndCutsLikeWindows)
{
    char target[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", target, sizeof target - 1), 0);
    const std::u16string expected = WindowsPath(target);

    WCHAR path[MAX_PATH] = {};
    EXPECT_EQ(GetModuleFileNameW(nullptr, path, MAX_PATH), expected.size());
    EXPECT_EQ(std::u16string(path), expected);

    WCHAR small[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 4), 4u);
    EXPECT_EQ(std::u16string(small), expected.substr(0, 3));
}

}  // namespace
