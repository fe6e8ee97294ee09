// The runtime's clock and local calendar time. When QUARVINE_CLOCK holds a
// decimal count of seconds since 1970, that is "now": the tests set the date so.
#define _FILE_OFFSET_BITS 64
#define _TIME_BITS 64  // 32-bit builds, too, convert dates past 2038

#include <errno.h>
#include <stdlib.h>
#include <time.h>

#include "platform/standin/windows.h"

namespace {

// The last second that Windows' _localtime64 converts: 3000-12-31 23:59:59 UTC.
const __time64_t kLastConvertible = 32535215999LL;

bool ClockFromEnvironment(__time64_t& now)
{
    const char* text = getenv("QUARVINE_CLOCK");
    if (!text || !*text)
        return false;
    char* end;
    errno = 0;
    long long seconds = strtoll(text, &end, 10);
    if (*end || errno)
        return false;
    now = seconds;
    return true;
}

}  // namespace

extern "C" {

__time64_t __cdecl _time64(__time64_t* result)
{
    __time64_t now;
    if (!ClockFromEnvironment(now))
        now = time(nullptr);
    if (result)
        *result = now;
    return now;
}

// Null for a time that Windows cannot convert either: before 1970 or past the year 3000.
struct tm* __cdecl _localtime64(const __time64_t* time)
{
    static struct tm calendar;
    if (!time || *time < 0 || *time > kLastConvertible)
        return nullptr;
    time_t seconds = static_cast<time_t>(*time);
    // localtime_r need not look at TZ again; a test may have just changed it.
    tzset();
    return localtime_r(&seconds, &calendar);
}

}
