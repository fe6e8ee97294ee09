#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "platform/standin/windows.h"

namespace {

// 2015-03-07 23:30:00 UTC.
const __time64_t kLateOnTheSeventh = 1425771000;

class Clock : public ::testing::Test {
protected:
    void SetUp() override { setenv("TZ", "UTC0", 1); }
    void TearDown() override
    {
        unsetenv("QUARVINE_CLOCK");
        unsetenv("TZ");
    }
};

TEST_F(Clock, NowIsTheSetSecondWhenThereIsOne)
{
    setenv("QUARVINE_CLOCK", "1425771000", 1);
    __time64_t stored = 0;
    EXPECT_EQ(_time64(&stored), kLateOnTheSeventh);
    EXPECT_EQ(stored, kLateOnTheSeventh);
    EXPECT_EQ(_time64(nullptr), kLateOnTheSeventh);
}

TEST_F(Clock, NowIsTheSystemClockOtherwise)
{
    for (const char* value : {static_cast<const char*>(nullptr), "", "soon", "12x"}) {
        if (value)
            setenv("QUARVINE_CLOCK", value, 1);
        else
            unsetenv("QUARVINE_CLOCK");
        const __time64_t before = time(nullptr);
        const __time64_t now = _time64(nullptr);
        EXPECT_GE(now, before) << (value ? value : "unset");
        EXPECT_LE(now, time(nullptr)) << (value ? value : "unset");
    }
}

TEST_F(Clock, LocalTimeFollowsTheTimeZoneOfTheMoment)
{
    struct tm* local = _localtime64(&kLateOnTheSeventh);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->tm_mday, 7);
    EXPECT_EQ(local->tm_mon, 2);
    EXPECT_EQ(local->tm_year, 115);

    setenv("TZ", "JST-9", 1);
    local = _localtime64(&kLateOnTheSeventh);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->tm_mday, 8);
    EXPECT_EQ(local->tm_hour, 8);

    setenv("TZ", "UTC0", 1);
    EXPECT_EQ(_localtime64(&kLateOnTheSeventh)->tm_mday, 7);
}

TEST_F(Clock, LocalTimeCoversWindowsRangeOnEveryBuild)
{
    const __time64_t year2100 = 4102444800LL;
    const __time64_t lastSecond = 32535215999LL;
    ASSERT_NE(_localtime64(&year2100), nullptr);
    EXPECT_EQ(_localtime64(&year2100)->tm_year, 200);
    ASSERT_NE(_localtime64(&lastSecond), nullptr);
    EXPECT_EQ(_localtime64(&lastSecond)->tm_year, 1100);
    EXPECT_EQ(_localtime64(&lastSecond)->tm_mon, 11);
    EXPECT_EQ(_localtime64(&lastSecond)->tm_mday, 31);

    const __time64_t past = lastSecond + 1;
    const __time64_t before1970 = -1;
    EXPECT_EQ(_localtime64(&past), nullptr);
    EXPECT_EQ(_localtime64(&before1970), nullptr);
    EXPECT_EQ(_localtime64(nullptr), nullptr);
}

}  // namespace
