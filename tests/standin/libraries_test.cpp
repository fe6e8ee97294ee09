#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <string>

#include "platform/standin/windows.h"
#include "platform/standin/linux_paths.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(LoadLibraryExW, LoadsByWindowsPathAndFindsOnlyTheLibrarysOwnEntries)
{
    HMODULE library = LoadLibraryExW(ToWindowsPath(UPLOAD_STANDIN_PATH).c_str(), nullptr, 0);
    ASSERT_NE(library, nullptr);
    EXPECT_NE(GetProcAddress(library, "StatisticsUpload"), nullptr);
    EXPECT_EQ(GetProcAddress(library, "StatisticsUpload@4"), nullptr);
    EXPECT_EQ(GetProcAddress(library, "Missing"), nullptr);
    // dlsym on a handle also searches the libraries it depends on, so a plain lookup would find
    // malloc.
    EXPECT_EQ(GetProcAddress(library, "malloc"), nullptr) << "an entry of a library it depends on";
}

TEST(LoadLibraryExW, FailsOnFoldersMissingFilesAndOtherDrives)
{
    TempDir folder;
    fs::copy_file(UPLOAD_STANDIN_PATH, folder.Path() / "upload.dll");
    const std::u16string at = ToWindowsPath(folder.Path());
    for (const std::u16string& name : {at, at + u"\\missing.dll", u"C" + at.substr(1) + u"\\upload.dll"})
        EXPECT_EQ(LoadLibraryExW(name.c_str(), nullptr, 0), nullptr) << std::string(name.begin(), name.end());
    EXPECT_NE(LoadLibraryExW((at + u"\\upload").c_str(), nullptr, 0), nullptr)
        << "a name without an extension is a .dll";
}

// The module names a library by its full path alone; a search order would
// answer by a guess.
TEST(LoadLibraryExWDeathTest, StopsAtANameThatIsNotAFullPath)
{
    // EXPECT_DEATH runs each call in a child process, so the loop goes on after the stop.
    for (const char16_t* name : {u"upload.dll", u"sub\\upload.dll", u""})
        EXPECT_DEATH(LoadLibraryExW(name, nullptr, 0), "LoadLibraryExW: the module does not ask for this")
            << std::string(name, name + std::char_traits<char16_t>::length(name));
}

TEST(GetModuleFileNameW, GivesTheExecutableOnDriveZAndCutsLikeWindows)
{
    char target[PATH_MAX] = {};
    // readlink adds no terminator; the zeroed array and the byte held back supply it.
    ASSERT_GT(readlink("/proc/self/exe", target, sizeof target - 1), 0);
    const std::u16string expected = ToWindowsPath(target);
    ASSERT_EQ(expected.substr(0, 3), u"Z:\\");

    WCHAR path[MAX_PATH] = {};
    EXPECT_EQ(GetModuleFileNameW(nullptr, path, MAX_PATH), expected.size());
    EXPECT_EQ(std::u16string(path), expected);

    WCHAR small[4] = {'#', '#', '#', '#'};
    // A cut path fills the buffer with three characters and a terminator, and the call returns the
    // buffer size instead of the length.
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 4), 4u);
    EXPECT_EQ(std::u16string(small), expected.substr(0, 3));
}

}  // namespace
