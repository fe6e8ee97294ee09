#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/standin/windows.h"
#include "platform/standin/linux_paths.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// No case stores 77, so a result of 77 means that the default came back.
const INT kDefault = 77;

// text as UTF-16BE bytes after its byte order mark.
std::string Utf16Be(const std::u16string& text)
{
    std::string bytes = "\xFE\xFF";
    for (char16_t c : text) {
        bytes += static_cast<char>(c >> 8);
        bytes += static_cast<char>(c & 0xFF);
    }
    return bytes;
}

// Holds the folder and the file for one test. Nothing creates the file in advance, so a test that
// does not call Put starts without one.
class Profile : public ::testing::Test {
protected:
    void Put(const std::string& bytes) const { WriteBytes(m_file, bytes); }
    std::string Bytes() const { return ReadBytes(m_file); }
    int Read(LPCWSTR section, LPCWSTR key) const { return ReadFrom(m_path, section, key); }
    // Takes a path of its own so that tests can also read pipes, folders and other files; the
    // section and key default to the pair most tests use.
    static int ReadFrom(const std::u16string& path, LPCWSTR section = u"0", LPCWSTR key = u"Day")
    {
        return static_cast<int>(GetPrivateProfileIntW(section, key, kDefault, path.c_str()));
    }
    BOOL Write(LPCWSTR section, LPCWSTR key, LPCWSTR value) const
    {
        return WritePrivateProfileStringW(section, key, value, m_path.c_str());
    }
    // Shows files that a write left behind. The order of a directory listing is not fixed, so
    // tests compare a single name or just the count.
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_folder.Path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // Members are initialised in the order they are declared, and each of these is built from the
    // one before it, so the order must stay.
    TempDir m_folder;
    fs::path m_file = m_folder.Path() / "userdata.ini";
    std::u16string m_path = ToWindowsPath(m_file);
};

// Reading: the number in a value is read as Windows reads it, which the
// parity probe checks (tests/parity/).

TEST_F(Profile, NamesMatchRegardlessOfLetterCaseAndBlanks)
{
    Put("[ LumoraUserData ]\r\n  userid = 12 \r\n");
    EXPECT_EQ(Read(u"LumoraUserData", u"UserId"), 12);
    EXPECT_EQ(Read(u"LUMORAUSERDATA", u" USERID "), 12);
    // A name that is only the beginning of the section's name does not match.
    EXPECT_EQ(Read(u"LumoraUser", u"UserId"), kDefault);
}

TEST_F(Profile, MissingFileSectionOrKeyReadsAsTheDefault)
{
    EXPECT_EQ(Read(u"0", u"Day"), kDefault);
    // A key before the first header belongs to no named section, and a key of another section does
    // not count either.
    Put("Day=1\r\n[1]\r\nDay=2\r\n[0]\r\nMonth=3\r\n");
    EXPECT_EQ(Read(u"0", u"Day"), kDefault);
    EXPECT_EQ(Read(u"2", u"Day"), kDefault);
    EXPECT_EQ(Read(u"0", u"Month"), 3);
    EXPECT_EQ(ReadFrom(ToWindowsPath(m_folder.Path() / "missing" / "userdata.ini")), kDefault);
    EXPECT_EQ(ReadFrom(ToWindowsPath(m_folder.Path())), kDefault);
}

TEST_F(Profile, TheFirstSectionAndTheFirstKeyOfANameCount)
{
    // A second [0] is not merged into the first, so its Month stays unseen. In [1] the bare "Day"
    // is found first and has no value, so the Day=4 after it is not reached.
    Put("[0]\nDay=1\nday=2\n[0]\nMonth=3\n[1]\r\nDay\r\nDay=4\r\n");
    EXPECT_EQ(Read(u"0", u"Day"), 1);
    EXPECT_EQ(Read(u"0", u"Month"), kDefault);
    EXPECT_EQ(Read(u"1", u"Day"), kDefault) << "a name without '=' is the first key";
}

TEST_F(Profile, TheSectionWithoutANameIsAnEmptyHeaderOrTheKeysBeforeTheFirstSection)
{
    Put("Day=1\r\n[0]\r\nDay=2\r\n");
    EXPECT_EQ(Read(u"", u"Day"), 1);
    // The blank between the brackets is trimmed, which leaves an empty name; such a header takes
    // precedence over the keys at the top of the file.
    Put("Day=1\r\n[0]\r\nDay=2\r\n[ ]\r\nDay=3\r\n");
    EXPECT_EQ(Read(u"", u"Day"), 3) << "a header \"[]\" names that section";
}

TEST_F(Profile, ReadsTheEncodingsWindowsKnows)
{
    // The second case has an odd byte after its UTF-16 text, and the number before it must still
    // read as 14. A byte order mark with nothing after it is an empty file.
    const struct {
        std::string bytes;
        int expected;
    } cases[] = {
        {Utf16Le(u"; J\u00FCrgen\r\n[0]\r\nDay=7\r\n"), 7},
        {Utf16Le(u"[0]\r\nDay=14") + "A", 14},
        {Utf16Be(u"[0]\r\nDay=15"), 15},
        {"\xEF\xBB\xBF[0]\r\nDay=10\r\n", 10},
        {"\xFF\xFE", kDefault},
    };
    for (const auto& c : cases) {
        Put(c.bytes);
        EXPECT_EQ(Read(u"0", u"Day"), c.expected) << c.expected;
    }
}

TEST_F(Profile, BadInputReadsWithoutHarm)
{
    const std::string megabyte(1 << 20, 'x');
    // Bytes no profile writer made: NULs, a lone CR, stray brackets, no final line break.
    const char junkBytes[] = "\x00\xFF\xFE[\r\x01=\x80]]\n\x1A[0\n=\n\x00";
    // The length is passed because the array starts with a NUL, at which a plain string would end;
    // the 1 taken off is the terminator the compiler adds.
    const std::string junk(junkBytes, sizeof junkBytes - 1);
    // A lone CR ends a line, \x1A counts as a blank, and text after a closing bracket is ignored.
    // So "[0]x" is a second [0], and its Day=13 stays hidden behind the empty first one. A header
    // without its closing bracket opens no section. A value that is there but has no digits reads
    // as 0, not as the default.
    const struct {
        std::string bytes;
        int expected;
    } cases[] = {
        {junk, kDefault},
        {junk + "\n[0]\nDay=3\n", 3},
        {"[0]\rDay=1\r", 1},
        {"\x1A[0]\r\nDay\x1A=6\x1A\r\n", 6},
        {"[0] trailing\r\nDay=4\r\n", 4},
        {"[0]\r\nDay=9\x0B\r\n", 9},
        {"[0\r\nDay=2\r\n", kDefault},
        {"[0]\r\n[0]x\r\nDay=13\r\n", kDefault},
        {"[0]\n" + megabyte + "\nDay=5\n", 5},
        {"[" + megabyte + "\n[0]\nDay=5\n", 5},
        {"[0]\nDay=" + megabyte + "\n", 0},
        {"[0]\r\nDay=6", 6},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Put(cases[i].bytes);
        EXPECT_EQ(Read(u"0", u"Day"), cases[i].expected) << "case " << i;
        // Reading must not tidy up the file, however odd its bytes are.
        EXPECT_EQ(Bytes(), cases[i].bytes) << "case " << i;
    }
}

// Files that Windows answers with an error: the default comes back at
// once, nothing is written and nothing blocks.
TEST_F(Profile, PipesDevicesAndHugeFilesAreRefusedAtOnce)
{
    // Opening a pipe for reading normally waits for a writer, and /dev/zero has no end, so reading
    // either like a plain file would hang the test.
    const fs::path pipe = m_folder.Path() / "pipe.ini";
    const fs::path device = m_folder.Path() / "device.ini";
    const fs::path huge = m_folder.Path() / "huge.ini";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", device);
    WriteBytes(huge, "[0]\r\nDay=1\r\n");
    // Growing the file this way gives it a size of 1 GiB without writing that much data.
    fs::resize_file(huge, 1 << 30);
    // A steady clock is used so that a change of the system time cannot upset the limit checked
    // below.
    const auto begin = std::chrono::steady_clock::now();
    for (const fs::path& file : {pipe, device, huge, m_folder.Path()}) {
        const std::u16string path = ToWindowsPath(file);
        EXPECT_EQ(ReadFrom(path), kDefault) << file;
        EXPECT_FALSE(WritePrivateProfileStringW(u"0", u"Day", u"2", path.c_str())) << file;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
    EXPECT_EQ(fs::file_size(huge), uintmax_t{1} << 30);
    // Twelve characters are read into thirteen zeroed ones, so the text is terminated. Reading
    // only the start avoids loading the whole gigabyte.
    char start[13] = {};
    std::ifstream(huge, std::ios::binary).read(start, 12);
    EXPECT_STREQ(start, "[0]\r\nDay=1\r\n");
}

// Writing

TEST_F(Profile, ANewFileIsPlainTextWithCrLf)
{
    // No file exists yet, so this write has to create it along with the section and the key.
    EXPECT_TRUE(Write(u"0", u"Day", u"7"));
    EXPECT_EQ(Bytes(), "[0]\r\nDay=7\r\n");
    EXPECT_TRUE(Write(u"0", u"Month", u"2"));
    // A section that is not there yet goes to the end of the file.
    EXPECT_TRUE(Write(u"-5", u"Day", u"1"));
    EXPECT_EQ(Bytes(), "[0]\r\nDay=7\r\nMonth=2\r\n[-5]\r\nDay=1\r\n");
}

// A change writes every line anew: names and values without the blanks
// around them, no blank lines, CRLF.
TEST_F(Profile, AChangeWritesTheTextAsWindowsWritesIt)
{
    // An existing key keeps its spelling in the file, so "DAY" stays "DAY", and only the first
    // section of a name is changed. A new key goes after the last line of its section, comments
    // included. Without a section name it goes before the first header, unless there is a "[]".
    // Section and key names lose the blanks around them, but a value loses only those in front: "
    // v " is written as "v ". Line breaks in a value are written as they are, so its second part
    // becomes a line of its own.
    const struct {
        std::string before;
        std::u16string section, key, value;
        std::string after;
    } cases[] = {
        {"[0]\r\nk=old   \r\nother = 1 \r\n", u"0", u"k", u"abc", "[0]\r\nk=abc\r\nother=1\r\n"},
        {"[0]\r\n  K =  old  \r\n", u"0", u"k", u"new", "[0]\r\nK=new\r\n"},
        {"[0]\r\nk=\"old\"\r\n", u"0", u"k", u"new", "[0]\r\nk=new\r\n"},
        {"; shared\r\n[LumoraUserData]\r\nUserId=0\r\n\r\n[0]\r\n  DAY =  6  \r\nUnknown=kept\r\n\r\n[1]\r\nDay=6\r\n",
         u"0", u"Day", u"17", "; shared\r\n[LumoraUserData]\r\nUserId=0\r\n[0]\r\nDAY=17\r\nUnknown=kept\r\n[1]\r\nDay=6\r\n"},
        {"[ sec ]\r\n  a = 1 \r\n", u"sec", u"b", u"2", "[sec]\r\na=1\r\nb=2\r\n"},
        {"[0]\r\nDay=1\r\n; comment\r\n\r\n[1]\r\nDay=2\r\n", u"0", u"Month", u"3",
         "[0]\r\nDay=1\r\n; comment\r\nMonth=3\r\n[1]\r\nDay=2\r\n"},
        {"[0]\r\nDay=1\r\n[0]\r\nDay=5\r\n", u"0", u"Month", u"3", "[0]\r\nDay=1\r\nMonth=3\r\n[0]\r\nDay=5\r\n"},
        {"[A]\r\nx=1\r\n[a]\r\ny=2\r\n", u"a", u"y", u"3", "[A]\r\nx=1\r\ny=3\r\n[a]\r\ny=2\r\n"},
        {"[0]\nDay=1", u"0", u"Month", u"3", "[0]\r\nDay=1\r\nMonth=3\r\n"},
        {"[0]\rDay=1\r", u"0", u"Month", u"1", "[0]\r\nDay=1\r\nMonth=1\r\n"},
        {"\x1A[0]\r\nDay=1\r\n\x1A", u"0", u"Month", u"1", "[0]\r\nDay=1\r\nMonth=1\r\n"},
        {"[0] trailing ; c\r\nDay=1\r\n", u"0", u"Month", u"1", "[0]\r\nDay=1\r\nMonth=1\r\n"},
        {"[abc\r\nDay=1\r\n", u"0", u"Month", u"1", "[abc\r\nDay=1\r\n[0]\r\nMonth=1\r\n"},
        {"[0]\r\nDay\r\n", u"0", u"Day", u"5", "[0]\r\nDay=5\r\n"},
        {"[0]\r\nDay=1\r\n", u" 0 ", u" Day ", u" v ", "[0]\r\nDay=v \r\n"},
        {"[0]\r\nDay=1\r\n", u"0", u"Day", u"\tv", "[0]\r\nDay=v\r\n"},
        {"[0]\r\nDay=1 \r\n", u"0", u"Day", u"1 ", "[0]\r\nDay=1 \r\n"},
        {"[0]\r\nDay=\"1\"\r\n", u"0", u"Day", u"1", "[0]\r\nDay=1\r\n"},
        {"[0]\r\nDay=1\r\n", u"0", u"Day", u"", "[0]\r\nDay=\r\n"},
        {"[0]\r\nDay=1\r\n", u"0", u"Day", u"a\r\nb", "[0]\r\nDay=a\r\nb\r\n"},
        {"[0]\r\nDay=1\r\n", u"0", u"k=x", u"1", "[0]\r\nDay=1\r\nk=x=1\r\n"},
        {"[0]\r\nDay=1\r\n", u"a]b", u"k", u"1", "[0]\r\nDay=1\r\n[a]b]\r\nk=1\r\n"},
        {"", u"", u"k", u"v", "k=v\r\n"},
        {"[0]\r\nDay=1\r\n", u"", u"k", u"v", "k=v\r\n[0]\r\nDay=1\r\n"},
        {"; c\r\n[0]\r\nDay=1\r\n", u"", u"k", u"v", "; c\r\nk=v\r\n[0]\r\nDay=1\r\n"},
        {"[0]\r\nDay=2\r\n[]\r\nDay=3\r\n", u"0", u"Month", u"1", "[0]\r\nDay=2\r\nMonth=1\r\n[]\r\nDay=3\r\n"},
        {"[0]\r\nDay=2\r\n[]\r\nDay=3\r\n", u"", u"Day", u"4", "[0]\r\nDay=2\r\n[]\r\nDay=4\r\n"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Put(cases[i].before);
        // The call must succeed in each case; the bytes are then compared whole, so changes to
        // neighbouring lines show as well.
        EXPECT_TRUE(Write(cases[i].section.c_str(), cases[i].key.c_str(), cases[i].value.c_str())) << "case " << i;
        EXPECT_EQ(Bytes(), cases[i].after) << "case " << i;
    }
}

TEST_F(Profile, AWriteThatChangesNothingLeavesTheFileAsItIs)
{
    // The blanks around the stored value do not count in the comparison, but its quotes do: "old"
    // in quotes is unchanged only when the same quotes are written.
    for (const std::string before : {"[0]\r\n  K =  old  \r\n\r\n", "[0]\r\nk=old \r\n", "[0]\r\nk=\"old\"\r\n"}) {
        Put(before);
        // The time is moved back an hour so that a rewrite shows even where file times are coarse.
        const auto written = fs::last_write_time(m_file) - std::chrono::hours(1);
        fs::last_write_time(m_file, written);
        EXPECT_TRUE(Write(u"0", u"k", before.find('"') == std::string::npos ? u"old" : u"\"old\""));
        EXPECT_EQ(Bytes(), before);
        EXPECT_EQ(fs::last_write_time(m_file), written) << before;
    }
}

TEST_F(Profile, EachEncodingStaysAsItWas)
{
    // The mark at the start decides the encoding, and without one the new section name is written
    // as UTF-8. In the third case the odd last byte is taken as the character B, which ends up on
    // a line of its own.
    const struct {
        std::string before;
        std::string after;
    } cases[] = {
        {Utf16Le(u"; J\u00FCrgen \U0001F4F7\r\n[0]\r\nDay=6\r\n"),
         Utf16Le(u"; J\u00FCrgen \U0001F4F7\r\n[0]\r\nDay=7\r\n[J\u00FCrgen]\r\nDay=7\r\n")},
        {"\xFF\xFE", Utf16Le(u"[0]\r\nDay=7\r\n[J\u00FCrgen]\r\nDay=7\r\n")},
        {Utf16Le(u"[0]\r\nDay=1\r\n") + "B", Utf16Le(u"[0]\r\nDay=7\r\nB\r\n[J\u00FCrgen]\r\nDay=7\r\n")},
        {Utf16Be(u"[0]\r\n"), Utf16Be(u"[0]\r\nDay=7\r\n[J\u00FCrgen]\r\nDay=7\r\n")},
        {"\xEF\xBB\xBF[0]\r\n", "\xEF\xBB\xBF[0]\r\nDay=7\r\n[J\xC3\xBCrgen]\r\nDay=7\r\n"},
        {"[0]\r\n", "[0]\r\nDay=7\r\n[J\xC3\xBCrgen]\r\nDay=7\r\n"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Put(cases[i].before);
        EXPECT_TRUE(Write(u"0", u"Day", u"7")) << "case " << i;
        // A section name beyond ASCII makes the encoding visible in the text that is added.
        EXPECT_TRUE(Write(u"J\u00FCrgen", u"Day", u"7")) << "case " << i;
        EXPECT_EQ(Bytes(), cases[i].after) << "case " << i;
    }
}

// The file is written where it is, so links and everything the file
// system keeps about it stay.
TEST_F(Profile, AWriteKeepsTheFilesIdentity)
{
    const fs::path target = m_folder.Path() / "target.ini";
    const fs::path hardLink = m_folder.Path() / "hard.ini";
    WriteBytes(target, "[0]\r\nDay=1\r\n");
    // The path that is written to is a link, so the write must follow it and not put a file in its
    // place.
    fs::create_symlink(target, m_file);
    fs::create_hard_link(target, hardLink);
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    // Giving a file to another owner takes root, so a foreign owner is tried only then.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(target.c_str(), 65534, 65534), 0);
    }
    struct stat before;
    ASSERT_EQ(stat(target.c_str(), &before), 0);

    EXPECT_TRUE(Write(u"0", u"Day", u"22"));
    // The second value is one character shorter than the first, so the file has to shrink; without
    // that, a leftover byte would follow the new text.
    EXPECT_TRUE(Write(u"0", u"Day", u"3"));

    struct stat after;
    ASSERT_EQ(stat(target.c_str(), &after), 0);
    EXPECT_TRUE(fs::is_symlink(m_file));
    EXPECT_EQ(ReadBytes(target), "[0]\r\nDay=3\r\n");
    EXPECT_EQ(ReadBytes(hardLink), "[0]\r\nDay=3\r\n");
    // The same inode number shows that the file was not replaced by a new one moved over it.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    // The three are the target, the hard link and the symbolic link.
    EXPECT_EQ(FolderEntries().size(), 3u) << "no temporary file left";
}

// Each write reads, changes and writes the file under a lock, so writers in
// two processes lose none of each other's keys.
TEST_F(Profile, WritersInTwoProcessesLoseNoKeys)
{
    const int kWrites = 150;
    std::vector<pid_t> children;
    // Each process writes to its own section of the same file. An update made from a stale copy
    // would drop keys the other had just added.
    for (const char16_t* section : {u"a", u"b"}) {
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            bool all = true;
            for (int i = 0; i < kWrites; ++i) {
                // The digits go from lowest to highest, so 123 gives "k321"; below 1000 each
                // number has its own key.
                const std::u16string key = u"k" + std::u16string(1, static_cast<char16_t>('0' + i % 10)) +
                                           static_cast<char16_t>('0' + i / 10 % 10) +
                                           static_cast<char16_t>('0' + i / 100);
                // Write stands on the left of && so that it still runs after an earlier failure.
                all = Write(section, key.c_str(), u"1") && all;
            }
            // _exit runs no destructors, so the child does not tear down the fixture whose folder
            // the parent still uses.
            _exit(all ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        // Both writers must have ended before the keys are counted.
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (const char16_t* section : {u"a", u"b"}) {
        int found = 0;
        for (int i = 0; i < kWrites; ++i) {
            const std::u16string key = u"k" + std::u16string(1, static_cast<char16_t>('0' + i % 10)) +
                                       static_cast<char16_t>('0' + i / 10 % 10) +
                                       static_cast<char16_t>('0' + i / 100);
            // A lost key reads as 77, so only keys that arrived add to the count.
            found += Read(section, key.c_str()) == 1;
        }
        EXPECT_EQ(found, kWrites);
    }
}

TEST_F(Profile, AWriterWaitsWhileAnotherHoldsTheLock)
{
    Put("[0]\r\nDay=1\r\n");
    // flock does not need write access, so a read-only descriptor can hold the exclusive lock.
    int held = open(m_file.c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const pid_t writer = fork();
    ASSERT_NE(writer, -1);
    if (writer == 0)
        _exit(Write(u"0", u"Day", u"2") ? 0 : 1);
    // This gives the child time to reach the lock. On a slow machine the check below may run
    // before the child tries to write; it then proves less but does not fail.
    usleep(200 * 1000);
    EXPECT_EQ(Bytes(), "[0]\r\nDay=1\r\n") << "written while the lock was held";
    // The child inherited this descriptor at fork, and both copies share one lock. Closing the
    // parent's copy alone would leave the lock held, and the writer would wait for it; the
    // explicit unlock releases it for both.
    flock(held, LOCK_UN);
    close(held);
    int status = 0;
    waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Bytes(), "[0]\r\nDay=2\r\n");
}

TEST_F(Profile, AWriteThatCannotBeDoneLeavesEverythingAsItWas)
{
    const std::u16string missingFolder = ToWindowsPath(m_folder.Path() / "missing" / "userdata.ini");
    EXPECT_FALSE(WritePrivateProfileStringW(u"0", u"Day", u"1", missingFolder.c_str()));
    // A write may create the file but not the folder it belongs in.
    EXPECT_FALSE(fs::exists(m_folder.Path() / "missing"));
    const std::u16string folder = ToWindowsPath(m_folder.Path());
    EXPECT_FALSE(WritePrivateProfileStringW(u"0", u"Day", u"1", folder.c_str()));

    Put("[0]\r\nDay=1\r\n");
    // A missing section or key name is refused, and the file keeps its bytes.
    EXPECT_FALSE(Write(nullptr, u"Day", u"2"));
    EXPECT_FALSE(Write(u"0", nullptr, u"2"));
    EXPECT_FALSE(WritePrivateProfileStringW(u"0", u"Day", u"2", u""));
    EXPECT_EQ(Bytes(), "[0]\r\nDay=1\r\n");
    // None of the refused writes may leave another file in the folder.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"userdata.ini"});
}

// Windows keeps a read-only file from administrators too.
TEST_F(Profile, AReadOnlyFileIsNotWrittenEvenByTheSuperuser)
{
    Put("[0]\r\nDay=1\r\n");
    ASSERT_EQ(chmod(m_file.c_str(), 0444), 0);
    // Linux lets root write in spite of the mode bits, so a failing open is not enough for this to
    // hold when the tests run as root.
    EXPECT_FALSE(Write(u"0", u"Day", u"2"));
    EXPECT_EQ(Read(u"0", u"Day"), 1);
    ASSERT_EQ(chmod(m_file.c_str(), 0644), 0);
    EXPECT_EQ(Bytes(), "[0]\r\nDay=1\r\n");
    // Root could also create files in a folder without write permission, so the rest holds only
    // for other users.
    if (geteuid() == 0)
        return;
    chmod(m_folder.Path().c_str(), 0555);
    EXPECT_FALSE(WritePrivateProfileStringW(u"0", u"Day", u"2", (m_path + u"2").c_str()));
    // The folder gets its write permission back so that its contents can be removed again.
    chmod(m_folder.Path().c_str(), 0755);
}

// A file name alone names a file of the Windows folder, which has none
// here; a relative path starts in the current folder; a path that does not
// fit MAX_PATH is refused.
TEST_F(Profile, PathsAreTakenAsWindowsTakesThem)
{
    // The folder is remembered because the change affects the whole process and later tests.
    const fs::path before = fs::current_path();
    fs::current_path(m_folder.Path());
    fs::create_directory("sub");
    EXPECT_FALSE(WritePrivateProfileStringW(u"0", u"Day", u"2", u"userdata.ini"));
    EXPECT_EQ(ReadFrom(u"userdata.ini"), kDefault);
    EXPECT_TRUE(WritePrivateProfileStringW(u"0", u"Day", u"3", u"sub\\userdata.ini"));
    // The name on disk is "sub"; the folder is found regardless of letter case.
    EXPECT_EQ(ReadFrom(u".\\SUB\\userdata.ini"), 3);
    fs::current_path(before);
    // Only "sub" is there, so the refused bare name did not create a file in the current folder.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"sub"});

    const fs::path deep = m_folder.Path() / std::string(150, 'd');
    fs::create_directory(deep);
    // From 260 this takes the terminator, the folder and the backslash. With a folder of 171
    // characters, 260 - 1 - 171 - 1 = 87 are left for the file name.
    const size_t room = MAX_PATH - 1 - ToWindowsPath(deep).size() - 1;
    const fs::path longest = deep / std::string(room, 'l');
    const fs::path tooLong = deep / std::string(room + 1, 'm');
    EXPECT_TRUE(WritePrivateProfileStringW(u"0", u"Day", u"4", ToWindowsPath(longest).c_str()));
    EXPECT_EQ(ReadFrom(ToWindowsPath(longest)), 4);
    EXPECT_FALSE(WritePrivateProfileStringW(u"0", u"Day", u"4", ToWindowsPath(tooLong).c_str()));
    // The file is written directly, so it does exist and the default below can only come from the
    // length of its path.
    WriteBytes(tooLong, "[0]\r\nDay=5\r\n");
    EXPECT_EQ(ReadFrom(ToWindowsPath(tooLong)), kDefault);
}

}  // namespace
