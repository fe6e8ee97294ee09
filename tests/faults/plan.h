// Every Windows call of Quarvine.dll that can fail, and how each fails in
// the sweep: the return value Windows documents for a failure, with the
// last error (or the status it returns) of its likeliest real causes. Where
// the module never reads the error, one of them is swept: the others take
// the same road. The same plan drives the sweep of the DLL under Wine and
// of the stand-in.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/standin/windows.h"
#endif

struct PlannedFailure {
    DWORD error;
    const char* name;
};

struct PlannedCall {
    const char* function;
    PlannedFailure failures[4];  // as many as are named
};

extern const PlannedCall kFaultPlan[];
extern const int kFaultPlanSize;

// The calls that cannot fail as the module makes them.
extern const char* const kCallsThatCannotFail[];
extern const int kCallsThatCannotFailSize;

const PlannedCall* FindPlannedCall(const char* function);
