// Without memory for the user's section name the record is left alone:
// keys under an empty name would land ahead of every section of the file.
// The store's counters say nothing here: a new day leaves them 0 either way.
#include <chrono>

#include "platform/standin/testing.h"
#include "tests/userdata/user_data_test.h"
#include "userdata/user_data_path.h"
#include "userdata/user_data_store.h"

namespace fs = std::filesystem;

namespace {

class NoSectionTest : public UserDataTest {};

TEST_F(NoSectionTest, WithoutMemoryForTheSectionNameNothingIsReadOrWritten)
{
    fs::create_directories(DataFile().parent_path());
    const std::string record =
        "[LumoraUserData]\r\nUserId=3\r\n[3]\r\nDay=6\r\nMonth=2\r\nYear=115\r\nUseTime=40\r\nViewPicNums=9\r\n";
    WriteBytes(DataFile(), record);
    // An hour old, so that even a write of the same bytes shows in its time.
    fs::last_write_time(DataFile(), fs::last_write_time(DataFile()) - std::chrono::hours(1));
    const fs::file_time_type before = fs::last_write_time(DataFile());
    SetToday(2015, 3, 7);

    InFreshProcess([&] {
        EnsureUserDataPath();
        ASSERT_FALSE(g_userDataPath.IsEmpty());
        FailNextAllocations(1);
        UserDataStore store;
        FailNextAllocations(0);
        EXPECT_EQ(std::u16string(store.Section()), u"");
    });

    EXPECT_EQ(ReadBytes(DataFile()), record);
    EXPECT_EQ(fs::last_write_time(DataFile()), before);
}

}  // namespace
