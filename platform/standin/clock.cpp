// The local clock. When QUARVINE_CLOCK holds a decimal count of seconds
// since 1970, that is "now": the tests set the date so. TZ sets the zone.
#define _FILE_OFFSET_BITS 64
#define _TIME_BITS 64  // 32-bit builds, too, read dates past 2038

#include <errno.h>
#include <stdlib.h>
#include <time.h>

#include "platform/standin/windows.h"

namespace {

// The years a Windows clock can show.
const int kFirstYear = 1601;
const int kLastYear = 30827;

bool ClockFromEnvironment(time_t& now)
{
    const char* text = getenv("QUARVINE_CLOCK");
    if (!text || !*text)
        return false;
    char* end;
    errno = 0;
    long long seconds = strtoll(text, &end, 10);
    if (*end || errno)
        return false;
    now = static_cast<time_t>(seconds);
    return true;
}

bool LocalCalendar(time_t seconds, struct tm& local)
{
    // localtime_r need not look at TZ again; a test may have just changed it.
    tzset();
    return localtime_r(&seconds, &local) && local.tm_year + 1900 >= kFirstYear && local.tm_year + 1900 <= kLastYear;
}

}  // namespace

extern "C" {

// A set time that no Windows clock can show counts as none.
void WINAPI GetLocalTime(LPSYSTEMTIME time)
{
    time_t set;
    struct tm local;
    long milliseconds = 0;
    if (!ClockFromEnvironment(set) || !LocalCalendar(set, local)) {
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        LocalCalendar(now.tv_sec, local);
        milliseconds = now.tv_nsec / 1000000;
    }
    time->wYear = static_cast<WORD>(local.tm_year + 1900);
    time->wMonth = static_cast<WORD>(local.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    time->wDay = static_cast<WORD>(local.tm_mday);
    time->wHour = static_cast<WORD>(local.tm_hour);
    time->wMinute = static_cast<WORD>(local.tm_min);
    time->wSecond = static_cast<WORD>(local.tm_sec);
    time->wMilliseconds = static_cast<WORD>(milliseconds);
}

}
