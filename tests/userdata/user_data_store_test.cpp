#include <stdlib.h>

#include <chrono>
#include <string>

#include "platform/standin/testing.h"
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
        if (bytes == kNoFile)
            return;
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

struct Day {
    int year;
    int month;
    int day;
};

struct RollOverCase {
    const char* name;
    std::string before;
    Day today;
    std::string after;
    bool written;
    int userId;
    std::u16string section;
    int useTime;
    int viewPicNums;
};

std::string UserRecord(const std::string& userId, const std::string& keys)
{
    return "[LumoraUserData]\r\nUserId=" + userId + "\r\n[" + userId + "]\r\n" + keys;
}

TEST_F(UserDataStoreTest, TheFirstStoreRollsTheUsersRecordOverToToday)
{
    const RollOverCase cases[] = {
        {"first run without a file", kNoFile, {2015, 3, 7},
         "[0]\r\nDay=7\r\nMonth=2\r\nYear=115\r\nUseTime=0\r\nViewPicNums=0\r\n", true, 0, u"0", 0, 0},
        {"first run in January: the missing month already reads as January", kNoFile, {2016, 1, 15},
         "[0]\r\nDay=15\r\nYear=116\r\nUseTime=0\r\nViewPicNums=0\r\n", true, 0, u"0", 0, 0},
        {"the same day again", UserRecord("3", "Day=7\r\nMonth=2\r\nYear=115\r\nUseTime=40\r\nViewPicNums=9\r\n"),
         {2015, 3, 7}, UserRecord("3", "Day=7\r\nMonth=2\r\nYear=115\r\nUseTime=40\r\nViewPicNums=9\r\n"), false, 3,
         u"3", 40, 9},
        {"a new day in the same month",
         UserRecord("3", "Day=6\r\nMonth=2\r\nYear=115\r\nUseTime=40\r\nViewPicNums=9\r\n"), {2015, 3, 7},
         UserRecord("3", "Day=7\r\nMonth=2\r\nYear=115\r\nUseTime=0\r\nViewPicNums=0\r\n"), true, 3, u"3", 0, 0},
        {"31 December to 1 January",
         UserRecord("3", "Day=31\r\nMonth=11\r\nYear=115\r\nUseTime=40\r\nViewPicNums=9\r\n"), {2016, 1, 1},
         UserRecord("3", "Day=1\r\nMonth=0\r\nYear=116\r\nUseTime=0\r\nViewPicNums=0\r\n"), true, 3, u"3", 0, 0},
        {"a stored month of 7 in July",
         UserRecord("3", "Day=14\r\nMonth=7\r\nYear=115\r\nUseTime=40\r\nViewPicNums=9\r\n"), {2015, 7, 14},
         UserRecord("3", "Day=14\r\nMonth=6\r\nYear=115\r\nUseTime=0\r\nViewPicNums=0\r\n"), true, 3, u"3", 0, 0},
        {"a negative user id", "[LumoraUserData]\r\nUserId=-5\r\n", {2015, 3, 7},
         "[LumoraUserData]\r\nUserId=-5\r\n[-5]\r\nDay=7\r\nMonth=2\r\nYear=115\r\nUseTime=0\r\nViewPicNums=0\r\n",
         true, -5, u"-5", 0, 0},
    };
    for (const RollOverCase& c : cases) {
        SCOPED_TRACE(c.name);
        PutFile(c.before);
        const fs::file_time_type before = LastWrite();
        SetToday(c.today.year, c.today.month, c.today.day);
        InFreshProcess([&] {
            UserDataStore* store = GetUserDataStore();
            ASSERT_NE(store, nullptr);
            EXPECT_EQ(store->UserId(), c.userId);
            EXPECT_EQ(std::u16string(store->Section()), c.section);
            EXPECT_EQ(store->UseTime(), c.useTime);
            EXPECT_EQ(store->ViewPicNums(), c.viewPicNums);
            EXPECT_EQ(FileBytes(), c.after);
            EXPECT_EQ(LastWrite() != before, c.written);
        });
        fs::remove(DataFile());
    }
}

TEST_F(UserDataStoreTest, WithoutACalendarDateTheRecordIsLeftAndItsCountersRead)
{
    const std::string record = UserRecord("3", "Day=6\r\nMonth=2\r\nYear=115\r\nUseTime=40\r\nViewPicNums=9\r\n");
    PutFile(record);
    const fs::file_time_type before = LastWrite();
    setenv("QUARVINE_CLOCK", "-86400", 1);
    InFreshProcess([&] {
        UserDataStore* store = GetUserDataStore();
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->UseTime(), 40);
        EXPECT_EQ(store->ViewPicNums(), 9);
        EXPECT_EQ(FileBytes(), record);
        EXPECT_EQ(LastWrite(), before);
    });
}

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
        EXPECT_EQ(store->UserId(), 0);
        EXPECT_EQ(std::u16string(store->Section()), u"");
        EXPECT_EQ(store->UseTime(), 0);
        EXPECT_EQ(store->ViewPicNums(), 0);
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
        EXPECT_EQ(FileBytes(), "[0]\r\nDay=7\r\nMonth=2\r\nYear=115\r\nUseTime=0\r\nViewPicNums=0\r\n");
    });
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

    std::u16string expected;
    for (size_t i = 2; i + 1 < fixture.size(); i += 2)
        expected += static_cast<char16_t>(static_cast<unsigned char>(fixture[i]) |
                                          static_cast<unsigned char>(fixture[i + 1]) << 8);
    // Windows writes the file anew, its other keys as they were, without blank lines.
    ReplaceOnce(expected, u"\r\n\r\n[7]", u"\r\n[7]");
    ReplaceOnce(expected, u"\r\n\r\n[1024]", u"\r\n[1024]");
    ReplaceOnce(expected, u"[1024]\r\nDay=6\r\n", u"[1024]\r\nDay=7\r\n");
    ReplaceOnce(expected, u"UseTime=125\r\n", u"UseTime=0\r\n");
    ReplaceOnce(expected, u"ViewPicNums=17\r\n", u"ViewPicNums=0\r\n");
    EXPECT_EQ(FileBytes(), Utf16Le(expected));
}

}  // namespace
