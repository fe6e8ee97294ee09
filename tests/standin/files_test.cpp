#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/standin/windows.h"
#include "platform/standin/linux_paths.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A path under root whose Windows form has exactly length characters, a
// folder of 150 and a padded last name.
fs::path PathOfLength(const fs::path& root, size_t length)
{
    // The length is spread over two names because common Linux file systems allow 255 bytes in
    // one. If the folder's Windows form has 171 characters, a length of 259 leaves 259 - 171 - 1 =
    // 87 for the last name, the 1 being the backslash. The length must exceed the folder's by at
    // least two, or the subtraction wraps or leaves no name.
    const fs::path folder = root / std::string(150, 'a');
    return folder / std::string(length - ToWindowsPath(folder).size() - 1, 'b');
}

TEST(GetFileAttributesW, AnswersAsWindowsDoes)
{
    TempDir root;
    const fs::path& r = root.Path();
    fs::create_directory(r / "folder");
    fs::create_directory(r / ".hidden folder");
    fs::create_directory(r / "read-only folder");
    WriteBytes(r / "file", "x");
    WriteBytes(r / ".hidden", "x");
    WriteBytes(r / "read-only", "x");
    WriteBytes(r / "group-writable", "x");
    fs::permissions(r / "read-only", fs::perms(0444));
    fs::permissions(r / "read-only folder", fs::perms(0555));
    // Only the group may write here, and that is enough to keep FILE_ATTRIBUTE_READONLY off.
    fs::permissions(r / "group-writable", fs::perms(0464));
    fs::create_symlink(r / "file", r / "link");
    // A link reaches a device without the privileges that making a device node needs.
    fs::create_symlink("/dev/zero", r / "device");
    ASSERT_EQ(mkfifo((r / "pipe").c_str(), 0644), 0);
    const std::u16string at = ToWindowsPath(r);
    // Dots and blanks at the end of a name are dropped, and ".." is resolved in the text, so a
    // missing folder before it does no harm. Cutting two characters off the path removes "Z:" and
    // leaves a path from the root of the current drive. Pipes, devices and other drives count as
    // not found.
    const struct {
        std::u16string path;
        DWORD attributes;
    } cases[] = {
        {at + u"\\folder", FILE_ATTRIBUTE_DIRECTORY},
        {at + u"\\folder\\", FILE_ATTRIBUTE_DIRECTORY},
        {at + u"\\file", FILE_ATTRIBUTE_ARCHIVE},
        {at + u"\\link", FILE_ATTRIBUTE_ARCHIVE},
        {at + u"\\.hidden", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN},
        {at + u"\\.hidden folder", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
        {at + u"\\read-only", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},
        {at + u"\\read-only folder", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY},
        {at + u"\\group-writable", FILE_ATTRIBUTE_ARCHIVE},
        {at + u"\\file. .", FILE_ATTRIBUTE_ARCHIVE},
        {at + u"\\folder.\\..\\file", FILE_ATTRIBUTE_ARCHIVE},
        {at + u"\\missing\\..\\file", FILE_ATTRIBUTE_ARCHIVE},
        {at.substr(2) + u"\\file", FILE_ATTRIBUTE_ARCHIVE},
        {at + u"\\file\\", INVALID_FILE_ATTRIBUTES},
        {at + u"\\file\\below", INVALID_FILE_ATTRIBUTES},
        {at + u"\\missing", INVALID_FILE_ATTRIBUTES},
        {at + u"\\pipe", INVALID_FILE_ATTRIBUTES},
        {at + u"\\device", INVALID_FILE_ATTRIBUTES},
        {u"C" + at.substr(1) + u"\\file", INVALID_FILE_ATTRIBUTES},
        {u"", INVALID_FILE_ATTRIBUTES},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetFileAttributesW(c.path.c_str()), c.attributes) << std::string(c.path.begin(), c.path.end());
}

TEST(GetFileAttributesW, TakesARelativePathFromTheCurrentFolder)
{
    TempDir root;
    WriteBytes(root.Path() / "file", "x");
    // The current folder belongs to the whole process, so it is put back at the end for the tests
    // that follow.
    const fs::path before = fs::current_path();
    fs::current_path(root.Path());
    EXPECT_EQ(GetFileAttributesW(u"file"), DWORD{FILE_ATTRIBUTE_ARCHIVE});
    EXPECT_EQ(GetFileAttributesW(u".\\file"), DWORD{FILE_ATTRIBUTE_ARCHIVE});
    // Without a backslash after the colon the path starts in the current folder of that drive, not
    // at its root.
    EXPECT_EQ(GetFileAttributesW(u"Z:file"), DWORD{FILE_ATTRIBUTE_ARCHIVE});
    fs::current_path(before);
}

TEST(GetFileAttributesW, FindsNothingOnAPathLongerThanWindowsAllows)
{
    TempDir root;
    // MAX_PATH is 260 and counts the terminator, so 259 characters are the most that fit.
    const fs::path longest = PathOfLength(root.Path(), MAX_PATH - 1);
    const fs::path tooLong = PathOfLength(root.Path(), MAX_PATH);
    fs::create_directories(longest);
    // Linux takes the longer path, so the folder exists and only its length can make the lookup
    // fail.
    fs::create_directories(tooLong);

    EXPECT_EQ(GetFileAttributesW(ToWindowsPath(longest).c_str()), DWORD{FILE_ATTRIBUTE_DIRECTORY});
    EXPECT_EQ(GetFileAttributesW(ToWindowsPath(tooLong).c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(CreateDirectoryW, CreatesTheLastFolderOnly)
{
    TempDir root;
    EXPECT_TRUE(CreateDirectoryW(ToWindowsPath(root.Path() / "one").c_str(), nullptr));
    EXPECT_TRUE(CreateDirectoryW((ToWindowsPath(root.Path() / "one" / "two") + u"\\").c_str(), nullptr));
    EXPECT_TRUE(fs::is_directory(root.Path() / "one" / "two"));

    // The parent is missing, and it must not be created along the way.
    EXPECT_FALSE(CreateDirectoryW(ToWindowsPath(root.Path() / "missing" / "three").c_str(), nullptr));
    EXPECT_FALSE(fs::exists(root.Path() / "missing"));
}

TEST(CreateDirectoryW, FailsWhereAnythingHasTheName)
{
    TempDir root;
    fs::create_directory(root.Path() / "folder");
    WriteBytes(root.Path() / "file", "kept");

    EXPECT_FALSE(CreateDirectoryW(ToWindowsPath(root.Path() / "folder").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryW((ToWindowsPath(root.Path() / "file") + u"\\").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryW(ToWindowsPath(root.Path() / "file" / "below").c_str(), nullptr));
    EXPECT_EQ(ReadBytes(root.Path() / "file"), "kept");
    EXPECT_FALSE(CreateDirectoryW(u"", nullptr));
}

TEST(CreateDirectoryW, LeavesRoomForAShortNameWithinTheNewFolder)
{
    TempDir root;
    // 247 characters pass and 248 do not: with a backslash and a 12-character name such as
    // ABCDEFGH.TXT, 247 come to exactly 260.
    const fs::path longest = PathOfLength(root.Path(), MAX_PATH - 13);
    const fs::path tooLong = PathOfLength(root.Path(), MAX_PATH - 12);
    // Both paths share this parent, so a missing parent cannot be why the second call fails.
    fs::create_directories(longest.parent_path());

    EXPECT_TRUE(CreateDirectoryW(ToWindowsPath(longest).c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryW(ToWindowsPath(tooLong).c_str(), nullptr));
    EXPECT_FALSE(fs::exists(tooLong));
}

}  // namespace
