// The daily record where one process is the subject: the store made once,
// a path found later, no memory for the store, the picture application's
// own file. The roll-over of each installer run is in the run table
// (user_data_runs_test.cpp), on every target.
#include <chrono>
#include <string>

#include "platform/standin/testing.h"
#include "tests/support/file_bytes.h"
#include "tests/userdata/user_data_test.h"
#include "userdata/user_data_path.h"
#include "userdata/user_data_store.h"

namespace fs = std::filesystem;

namespace {

const char kNoFile[] = "(no file)";

class UserDataStoreTest : public UserDataTest {
protected:
    void SetUp() override
    {
        UserDataTest::SetUp();
        fs::create_directories(DataFile().parent_path());
    }

    // An hour old, so that any write shows in the file's time.
    void PutFile(const std::string& bytes) const
    {
        WriteBytes(DataFile(), bytes);
        fs::last_write_time(DataFile(), fs::last_write_time(DataFile()) - std::chrono::hours(1));
    }
    std::string FileBytes() const { return fs::exists(DataFile()) ? ReadBytes(DataFile()) : kNoFile; }
    // When the file was last written; the earliest time without a file.
    fs::file_time_type LastWrite() const
    {
        std::error_code noFile;
        return fs::last_write_time(DataFile(), noFile);
    }
};

TEST_F(UserDataStoreTest, TheStoreIsMadeOncePerProcess)
{
    SetToday(2015, 3, 7);
    InFreshProcess([&] {
        UserDataStore* store = GetUserDataStore();
        const fs::file_time_type rolledOver = LastWrite();
        ASSERT_NE(rolledOver, fs::file_time_type::min());
        SetToday(2015, 3, 8);
        EXPECT_EQ(GetUserDataStore(), store);
        EXPECT_EQ(LastWrite(), rolledOver);
    });
}

TEST_F(UserDataStoreTest, APathFoundAfterTheFirstCallRollsNothingOverInThatProcess)
{
    fs::remove_all(Roaming());
    SetToday(2015, 3, 7);
    InFreshProcess([&] {
        UserDataStore* store = GetUserDataStore();
        ASSERT_NE(store, nullptr);
        EXPECT_TRUE(g_userDataPath.IsEmpty());

        fs::create_directory(Roaming());
        EXPECT_EQ(GetUserDataStore(), store);
        EXPECT_EQ(std::u16string(g_userDataPath.Get()), DataFilePath());
        // Its starting values: without a path it read nothing, not even a user id of 0.
        EXPECT_EQ(std::u16string(store->Section()), u"");
        EXPECT_EQ(FileBytes(), kNoFile);
    });
}

TEST_F(UserDataStoreTest, WithoutMemoryForTheStoreTheNextCallTriesAgain)
{
    SetToday(2015, 3, 7);
    InFreshProcess([&] {
        EnsureUserDataPath();
        FailNextAllocations(1);
        EXPECT_EQ(GetUserDataStore(), nullptr);
        EXPECT_EQ(FileBytes(), kNoFile);

        UserDataStore* store = GetUserDataStore();
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(GetUserDataStore(), store);
        EXPECT_EQ(FileBytes(), "[0]\r\nUseTime=0\r\nViewPicNums=0\r\nDay=7\r\nMonth=2\r\nYear=115\r\n");
    });
}

struct CountersCase {
    const char* name;
    const char* file;
    int useTime;
    int viewPicNums;
};

// The store keeps the day's counters as the file has them on the same day,
// and its starting values on a new one, whose counters the file resets.
TEST_F(UserDataStoreTest, TheStoreHoldsTheDaysCountersAsRead)
{
    const CountersCase cases[] = {
        {"same day", "[LumoraUserData]\r\nUserId=42\r\n[42]\r\nDay=7\r\nMonth=2\r\nYear=115\r\nUseTime=35\r\n"
                     "ViewPicNums=12\r\n", 35, 12},
        {"new day", "[LumoraUserData]\r\nUserId=42\r\n[42]\r\nDay=6\r\nMonth=2\r\nYear=115\r\nUseTime=35\r\n"
                    "ViewPicNums=12\r\n", 0, 0},
    };
    SetToday(2015, 3, 7);
    for (const CountersCase& c : cases) {
        PutFile(c.file);
        InFreshProcess([&] {
            UserDataStore* store = GetUserDataStore();
            ASSERT_NE(store, nullptr) << c.name;
            EXPECT_EQ(store->UserId(), 42) << c.name;
            EXPECT_EQ(store->UseTime(), c.useTime) << c.name;
            EXPECT_EQ(store->ViewPicNums(), c.viewPicNums) << c.name;
        });
    }
}

// Replaces the one occurrence of from in text.
void ReplaceOnce(std::u16string& text, const std::u16string& from, const std::u16string& to)
{
    const size_t at = text.find(from);
    ASSERT_NE(at, std::u16string::npos);
    ASSERT_EQ(text.find(from, at + 1), std::u16string::npos);
    text.replace(at, from.size(), to);
}

TEST_F(UserDataStoreTest, ARollOverInThePictureApplicationsFileChangesOnlyItsKeys)
{
    const std::string fixture = ReadBytes(USERDATA_FIXTURE);
    ASSERT_EQ(fixture.compare(0, 2, "\xFF\xFE"), 0) << "the fixture is UTF-16LE with a byte order mark";
    PutFile(fixture);
    SetToday(2015, 3, 7);

    InFreshProcess([&] {
        UserDataStore* store = GetUserDataStore();
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->UserId(), 1024);
    });

    std::u16string expected = FromUtf16Le(fixture);
    // Windows writes the file anew, its other keys as they were, without blank lines.
    ReplaceOnce(expected, u"\r\n\r\n[7]", u"\r\n[7]");
    ReplaceOnce(expected, u"\r\n\r\n[1024]", u"\r\n[1024]");
    ReplaceOnce(expected, u"[1024]\r\nDay=6\r\n", u"[1024]\r\nDay=7\r\n");
    ReplaceOnce(expected, u"UseTime=125\r\n", u"UseTime=0\r\n");
    ReplaceOnce(expected, u"ViewPicNums=17\r\n", u"ViewPicNums=0\r\n");
    EXPECT_EQ(FileBytes(), Utf16Le(expected));
}

}  // namespace
