#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "platform/standin/windows.h"

namespace {

// "YYYY-MM-DD HH:MM:SS.mmm weekday N", every field as GetLocalTime gives it.
std::string LocalTime()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[64];
    snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d weekday %d", now.wYear, now.wMonth, now.wDay,
             now.wHour, now.wMinute, now.wSecond, now.wMilliseconds, now.wDayOfWeek);
    return text;
}

// time() may read a coarser clock that lags CLOCK_REALTIME by a tick, so compare with the clock itself.
time_t RealTime()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
}

class Clock : public ::testing::Test {
protected:
    // With UTC0 local time equals UTC, so timegm can turn the shown fields back into seconds.
    void SetUp() override { setenv("TZ", "UTC0", 1); }
    void TearDown() override
    {
        unsetenv("QUARVINE_CLOCK");
        unsetenv("TZ");
    }
};

TEST_F(Clock, NowIsTheSetSecondWhenThereIsOne)
{
    // 1425771000 is 16501 whole days and 84600 seconds, which is 23:30:00. Weekdays count from
    // Sunday as 0.
    setenv("QUARVINE_CLOCK", "1425771000", 1);
    EXPECT_EQ(LocalTime(), "2015-03-07 23:30:00.000 weekday 6");
    setenv("QUARVINE_CLOCK", "951782400", 1);
    EXPECT_EQ(LocalTime(), "2000-02-29 00:00:00.000 weekday 2");
}

TEST_F(Clock, LocalTimeFollowsTheTimeZoneOfTheMoment)
{
    setenv("QUARVINE_CLOCK", "1425771000", 1);
    // POSIX zones count westward, so JST-9 is nine hours ahead: 23:30 becomes 08:30 the next day
    // and the weekday wraps from 6 to 0.
    setenv("TZ", "JST-9", 1);
    EXPECT_EQ(LocalTime(), "2015-03-08 08:30:00.000 weekday 0");
    setenv("TZ", "EST5", 1);
    EXPECT_EQ(LocalTime(), "2015-03-07 18:30:00.000 weekday 6");
}

// Windows' clock shows the years 1601 to 30827.
TEST_F(Clock, CoversTheYearsOfAWindowsClock)
{
    setenv("QUARVINE_CLOCK", "-11644473600", 1);
    EXPECT_EQ(LocalTime(), "1601-01-01 00:00:00.000 weekday 1");
    setenv("QUARVINE_CLOCK", "32535215999", 1);
    EXPECT_EQ(LocalTime(), "3000-12-31 23:59:59.000 weekday 3");
    setenv("QUARVINE_CLOCK", "910670515199", 1);
    EXPECT_EQ(LocalTime(), "30827-12-31 23:59:59.000 weekday 5");
}

// Text that is no number, and a time no Windows clock can show, leave the system clock.
TEST_F(Clock, NowIsTheSystemClockOtherwise)
{
    // The last two numbers lie one second outside either end of the accepted range.
    for (const char* value :
         {static_cast<const char*>(nullptr), "", "soon", "12x", "-11644473601", "910670515200"}) {
        if (value)
            setenv("QUARVINE_CLOCK", value, 1);
        else
            unsetenv("QUARVINE_CLOCK");
        const time_t before = RealTime();
        SYSTEMTIME now;
        GetLocalTime(&now);
        const time_t after = RealTime();
        struct tm calendar = {};
        calendar.tm_year = now.wYear - 1900;
        calendar.tm_mon = now.wMonth - 1;
        calendar.tm_mday = now.wDay;
        calendar.tm_hour = now.wHour;
        calendar.tm_min = now.wMinute;
        calendar.tm_sec = now.wSecond;
        // timegm also fills in tm_wday, which the weekday check below needs.
        const time_t shown = timegm(&calendar);
        const char* name = value ? value : "unset";
        EXPECT_GE(shown, before) << name;
        EXPECT_LE(shown, after) << name;
        EXPECT_EQ(now.wDayOfWeek, calendar.tm_wday) << name;
        EXPECT_LT(now.wMilliseconds, 1000) << name;
    }
}

}  // namespace
