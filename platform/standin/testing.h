// Hooks that exist only in the stand-in, for tests that need the platform
// to misbehave: any call that can fail on Windows can be made to fail here.
#pragma once

#include "platform/standin/windows.h"

// Counts the calls of the stand-in's functions that can fail, made from
// within file (a library loaded from that path) or, when file is null, from
// the program itself; every count starts at 0, and no call fails.
void WatchCalls(const char* file);
// How many calls of function were counted since.
int CountedCalls(const char* function);
// The key the call-th counted call of function named (from 1; the first 64
// calls); "" where it named none.
const char* KeyOfCountedCall(const char* function, int call);
// Counting on, the first-th call of function from now on and the count - 1
// after it fail as the function fails on Windows, with error as the last
// error (a status of its own for the registry).
// The plan of failing calls is replaced, the two calls below included.
void FailCalls(const char* function, DWORD error, int first, int count = 1);
// A second fault beside the one FailCalls planned, counted the same way.
void AlsoFailCalls(const char* function, DWORD error, int first, int count = 1);
// The first call that FailCalls planned runs write before it fails, as the
// program that holds the file writes at that moment.
void WriteBeforeTheFailure(void (*write)());

// From now on, each counted call of function writes line on standard
// output at once, up to the process's last moment.
void TellEachCall(const char* function, const char* line);

// The next count allocations fail.
inline void FailNextAllocations(int count)
{
    FailCalls("GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY, 1, count);
}
