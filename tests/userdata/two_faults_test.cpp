// The roll-over of one record through the fault shapes that once lost the
// day, each set up on the stand-in's plan of failing calls: the picture
// application writing its own roll-over as our write fails, and a read
// failing once beside a second fault. The fault sweep (tests/faults/) runs
// every such pair on both targets; these are the shapes by name.
#include <limits.h>

#include <functional>

#include "platform/standin/testing.h"
#include "tests/support/case_table.h"
#include "tests/userdata/user_data_test.h"
#include "userdata/user_data_path.h"
#include "userdata/user_data_store.h"

namespace fs = std::filesystem;

namespace {

const char kRecord[] = "[LumoraUserData]\r\nUserId=42\r\n[42]\r\n";
const char kOldDay[] = "Day=5\r\nMonth=2\r\nYear=115\r\nUseTime=100\r\nViewPicNums=20\r\n";

// The picture application's own roll-over on 6 March 2015, through the
// profile call, as it runs at its first use of the day.
void PictureApplicationRollsOver()
{
    const LPCWSTR path = g_userDataPath.Get();
    const LPCWSTR keys[][2] = {{u"Day", u"6"}, {u"Month", u"2"}, {u"Year", u"115"}, {u"UseTime", u"1"},
                               {u"ViewPicNums", u"0"}};
    for (const auto& key : keys)
        WritePrivateProfileStringW(u"42", key[0], key[1], path);
}

struct TwoFaultsCase {
    const char* name;
    std::function<void()> plan;
    const char* after;  // the record's keys after the roll-over
};

class TwoFaults : public UserDataTest, public ::testing::WithParamInterface<TwoFaultsCase> {};

TEST_P(TwoFaults, LeaveTheRecordWhole)
{
    const TwoFaultsCase& c = GetParam();
    fs::create_directories(DataFile().parent_path());
    WriteBytes(DataFile(), std::string(kRecord) + kOldDay);
    SetToday(2015, 3, 6);

    InFreshProcess([&] {
        EnsureUserDataPath();
        ASSERT_FALSE(g_userDataPath.IsEmpty());
        c.plan();
        UserDataStore store;
    });

    EXPECT_EQ(ReadBytes(DataFile()), std::string(kRecord) + c.after);
}

const TwoFaultsCase kCases[] = {
    {"the picture application rolls the record over as our Day write fails: its record stands",
     [] {
         FailCalls("WritePrivateProfileStringW", ERROR_SHARING_VIOLATION, 3);
         WriteBeforeTheFailure(PictureApplicationRollsOver);
     },
     "Day=6\r\nMonth=2\r\nYear=115\r\nUseTime=1\r\nViewPicNums=0\r\n"},
    {"both readings that confirm the user id fail: no user 0 is taken, nothing is written",
     [] {
         FailCalls("GetPrivateProfileIntW", ERROR_SHARING_VIOLATION, 2);
         AlsoFailCalls("GetPrivateProfileIntW", ERROR_SHARING_VIOLATION, 3);
     },
     kOldDay},
    {"a read fails once where a counter was once read again, and the process ends at the third write: not today's",
     [] {
         FailCalls("GetPrivateProfileIntW", ERROR_SHARING_VIOLATION, 9);
         AlsoFailCalls("WritePrivateProfileStringW", ERROR_ACCESS_DENIED, 3, INT_MAX);
     },
     "Day=5\r\nMonth=2\r\nYear=115\r\nUseTime=0\r\nViewPicNums=0\r\n"},
    {"the first user id read fails and the confirmed id finds no memory for its name: nothing is written",
     [] {
         FailCalls("GetPrivateProfileIntW", ERROR_SHARING_VIOLATION, 1);
         AlsoFailCalls("GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY, 2);
     },
     kOldDay},
};
INSTANTIATE_TEST_SUITE_P(OnTheDayAfterTheRecord, TwoFaults, ::testing::ValuesIn(kCases), RowName<TwoFaultsCase>);

}  // namespace
