// Without memory for the user's section name the record is left alone:
// keys under an empty name would land ahead of every section of the file.
#include <sys/stat.h>

#include "platform/standin/testing.h"
#include "tests/userdata/user_data_test.h"
#include "userdata/user_data_path.h"
#include "userdata/user_data_store.h"

namespace fs = std::filesystem;

namespace {

class NoSectionTest : public UserDataTest {};

ino_t Identity(const fs::path& file)
{
    struct stat info;
    return stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST_F(NoSectionTest, WithoutMemoryForTheSectionNameNothingIsReadOrWritten)
{
    fs::create_directories(DataFile().parent_path());
    const std::string record =
        "[LumoraUserData]\r\nUserId=3\r\n[3]\r\nDay=6\r\nMonth=2\r\nYear=115\r\nUseTime=40\r\nViewPicNums=9\r\n";
    WriteBytes(DataFile(), record);
    const ino_t before = Identity(DataFile());
    SetToday(2015, 3, 7);

    InFreshProcess([&] {
        EnsureUserDataPath();
        ASSERT_FALSE(g_userDataPath.IsEmpty());
        FailNextAllocations(1);
        UserDataStore store;
        FailNextAllocations(0);
        EXPECT_EQ(std::u16string(store.Section()), u"");
        EXPECT_EQ(store.UseTime(), 0);
        EXPECT_EQ(store.ViewPicNums(), 0);
    });

    EXPECT_EQ(ReadBytes(DataFile()), record);
    EXPECT_EQ(Identity(DataFile()), before);
}

}  // namespace
