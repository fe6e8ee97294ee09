// GlobalAlloc, GlobalFree, HeapAlloc, HeapFree, _time64 and _localtime64;
// the harness sets TZ=UTC.
#include "tests/parity/probe/probe.h"

namespace {

const SIZE_T kBlock = 16;

struct TimeRow {
    const char* row;
    __time64_t time;
};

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

std::string Calendar(const struct tm* calendar)
{
    if (!calendar)
        return "null";
    return "year " + Number(calendar->tm_year) + ", month " + Number(calendar->tm_mon) + ", day " +
           Number(calendar->tm_mday) + ", " + Number(calendar->tm_hour) + ":" + Number(calendar->tm_min) + ":" +
           Number(calendar->tm_sec) + ", weekday " + Number(calendar->tm_wday) + ", day of the year " +
           Number(calendar->tm_yday) + ", dst " + Number(calendar->tm_isdst);
}

}  // namespace

void MemoryAndClockRows()
{
    HGLOBAL global = GlobalAlloc(GPTR, kBlock);
    Print("GlobalAlloc: GPTR", Zeroed(global));
    Print("GlobalFree: a GPTR block", global && !GlobalFree(global) ? "returns null" : "does not return null");

    HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, kBlock);
    if (fixed)
        static_cast<BYTE*>(fixed)[kBlock - 1] = 1;
    Print("GlobalAlloc: GMEM_FIXED", fixed ? "a block that takes a write" : "null");
    Print("GlobalFree: a GMEM_FIXED block", fixed && !GlobalFree(fixed) ? "returns null" : "does not return null");

    void* heap = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, kBlock);
    Print("HeapAlloc: HEAP_ZERO_MEMORY", Zeroed(heap));
    Print("HeapFree: a block", heap ? Truth(HeapFree(GetProcessHeap(), 0, heap)) : "no block");

    __time64_t stored = 0;
    const __time64_t now = _time64(&stored);
    const __time64_t year2020 = 1577836800;
    Print("_time64: now", std::string(now == stored ? "returns what it stores" : "returns another time") +
                              (now > year2020 ? ", after 2020" : ", before 2020"));

    const TimeRow times[] = {
        {"1970-01-01 00:00:00", 0},
        {"2026-03-07 10:00:00", 1772877600},
        {"3000-12-31 23:59:59, the last second it converts", 32535215999LL},
        {"3001-01-01 00:00:00", 32535216000LL},
        {"one second before 1970", -1},
    };
    for (const TimeRow& row : times)
        Print(std::string("_localtime64: ") + row.row, Calendar(_localtime64(&row.time)));
}
