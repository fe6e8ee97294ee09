#include <gtest/gtest.h>

#include <string>

#include "platform/standin/windows.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A path under root of exactly length characters, a folder of 150 and a padded last name.
fs::path PathOfLength(const fs::path& root, size_t length)
{
    const fs::path folder = root / std::string(150, 'a');
    return folder / std::string(length - folder.string().size() - 1, 'b');
}

TEST(GetFileAttributesW, TellsFoldersFromFilesAndNothing)
{
    TempDir root;
    fs::create_directory(root.Path() / "folder");
    WriteBytes(root.Path() / "file", "x");

    EXPECT_EQ(GetFileAttributesW(WindowsPath(root.Path() / "folder").c_str()), DWORD{FILE_ATTRIBUTE_DIRECTORY});
    EXPECT_EQ(GetFileAttributesW((WindowsPath(root.Path() / "folder") + u"\\").c_str()),
              DWORD{FILE_ATTRIBUTE_DIRECTORY});
    EXPECT_EQ(GetFileAttributesW(WindowsPath(root.Path() / "file").c_str()), DWORD{FILE_ATTRIBUTE_NORMAL});
    EXPECT_EQ(GetFileAttributesW((WindowsPath(root.Path() / "file") + u"\\").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(WindowsPath(root.Path() / "missing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(WindowsPath(root.Path() / "file" / "below").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(u""), INVALID_FILE_ATTRIBUTES);
}

TEST(GetFileAttributesW, FindsNothingOnAPathLongerThanWindowsAllows)
{
    TempDir root;
    const fs::path longest = PathOfLength(root.Path(), MAX_PATH - 1);
    const fs::path tooLong = PathOfLength(root.Path(), MAX_PATH);
    fs::create_directories(longest);
    fs::create_directories(tooLong);

    EXPECT_EQ(GetFileAttributesW(WindowsPath(longest).c_str()), DWORD{FILE_ATTRIBUTE_DIRECTORY});
    EXPECT_EQ(GetFileAttributesW(WindowsPath(tooLong).c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(CreateDirectoryW, CreatesTheLastFolderOnly)
{
    TempDir root;
    EXPECT_TRUE(CreateDirectoryW(WindowsPath(root.Path() / "one").c_str(), nullptr));
    EXPECT_TRUE(CreateDirectoryW((WindowsPath(root.Path() / "one" / "two") + u"\\").c_str(), nullptr));
    EXPECT_TRUE(fs::is_directory(root.Path() / "one" / "two"));

    EXPECT_FALSE(CreateDirectoryW(WindowsPath(root.Path() / "missing" / "three").c_str(), nullptr));
    EXPECT_FALSE(fs::exists(root.Path() / "missing"));
}

TEST(CreateDirectoryW, FailsWhereAnythingHasTheName)
{
    TempDir root;
    fs::create_directory(root.Path() / "folder");
    WriteBytes(root.Path() / "file", "kept");

    EXPECT_FALSE(CreateDirectoryW(WindowsPath(root.Path() / "folder").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryW((WindowsPath(root.Path() / "file") + u"\\").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryW(WindowsPath(root.Path() / "file" / "below").c_str(), nullptr));
    EXPECT_EQ(ReadBytes(root.Path() / "file"), "kept");
    EXPECT_FALSE(CreateDirectoryW(u"", nullptr));
}

TEST(CreateDirectoryW, LeavesRoomForAShortNameWithinTheNewFolder)
{
    TempDir root;
    const fs::path longest = PathOfLength(root.Path(), MAX_PATH - 13);
    const fs::path tooLong = PathOfLength(root.Path(), MAX_PATH - 12);
    fs::create_directories(longest.parent_path());

    EXPECT_TRUE(CreateDirectoryW(WindowsPath(longest).c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryW(WindowsPath(tooLong).c_str(), nullptr));
    EXPECT_FALSE(fs::exists(tooLong));
}

}  // namespace
