// GlobalAlloc, GlobalFree and GetLocalTime. The
// clock is the computer's, so the rows check what holds at any moment.
#include "tests/parity/probe/probe.h"

namespace {

const SIZE_T kBlock = 16;

// The null test comes first because the loop then reads exactly kBlock bytes. A caller must
// therefore pass null or a block of at least that size.
std::string Zeroed(const void* block)
{
    if (!block)
        return "null";
    const BYTE* bytes = static_cast<const BYTE*>(block);
    for (SIZE_T i = 0; i < kBlock; ++i)
        if (bytes[i])
            return "a block, not all zero";
    return "a block of zero bytes";
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table at month - 1. February takes the leap test
// first: 2024 gives 29, while 1900 falls through to the table's 28.
int DaysInMonth(int year, int month)
{
    const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// 0 for Sunday, of a date in the Gregorian calendar, month 1 to 12.
int Weekday(int year, int month, int day)
{
    int days = 0;  // since Monday, 1 January 1601
    for (int y = 1601; y < year; ++y)
        days += IsLeapYear(y) ? 366 : 365;
    for (int m = 1; m < month; ++m)
        days += DaysInMonth(year, m);
    // Adding the day itself, not day - 1, turns a count from Monday into numbers from Sunday. 1
    // January 1601 gives 0 + 1 = 1, Monday, and 7 January gives 7 % 7 = 0, Sunday.
    return (days + day) % 7;
}

}  // namespace

void MemoryAndClockRows()
{
    HGLOBAL global = GlobalAlloc(GPTR, kBlock);
    Print("GlobalAlloc: GPTR", Zeroed(global));
    // GlobalFree gives null on success. The test of the handle before it keeps a failed allocation
    // from being reported as a good release.
    Print("GlobalFree: a GPTR block", global && !GlobalFree(global) ? "returns null" : "does not return null");

    HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, kBlock);
    // GMEM_FIXED gives a plain pointer to memory with no promised contents, so the row writes the
    // last byte and does not read the block.
    if (fixed)
        static_cast<BYTE*>(fixed)[kBlock - 1] = 1;
    Print("GlobalAlloc: GMEM_FIXED", fixed ? "a block that takes a write" : "null");
    Print("GlobalFree: a GMEM_FIXED block", fixed && !GlobalFree(fixed) ? "returns null" : "does not return null");

    SYSTEMTIME now;
    GetLocalTime(&now);
    std::string date = now.wYear > 2020 ? "a year after 2020" : "a year before 2021";
    // This flag guards both DaysInMonth and Weekday below. Without it a month of 0 or 13 would
    // index outside the table of days.
    const bool monthInRange = now.wMonth >= 1 && now.wMonth <= 12;
    if (!monthInRange)
        date += ", month " + Number(now.wMonth);
    else if (now.wDay < 1 || now.wDay > DaysInMonth(now.wYear, now.wMonth))
        date += ", a month 1 to 12, day " + Number(now.wDay);
    else
        date += ", a month 1 to 12, a day of that month";
    Print("GetLocalTime: the date", date);
    Print("GetLocalTime: the weekday", monthInRange && now.wDayOfWeek == Weekday(now.wYear, now.wMonth, now.wDay)
                                           ? "the weekday of its date"
                                           : "weekday " + Number(now.wDayOfWeek));
    Print("GetLocalTime: the time of day",
          now.wHour < 24 && now.wMinute < 60 && now.wSecond < 60 && now.wMilliseconds < 1000
              ? "hours 0 to 23, minutes and seconds 0 to 59, milliseconds 0 to 999"
              : "a field out of range");
}
