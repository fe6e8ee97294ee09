// The plan of failing calls. It lives in the program: a library that the
// program loads carries a copy of the stand-in, which finds the program's
// plan by name, so that the module's calls are counted and failed wherever
// the module was loaded from.
#include <dlfcn.h>
#include <limits.h>
#include <string.h>
#include <unistd.h>

#include "platform/standin/faults.h"
#include "platform/standin/testing.h"

namespace {

const int kFunctions = 16;

const size_t kNameSize = 32;
const int kKeyedCalls = 64;

// Names are kept, not pointed at: a library that called may be gone.
struct Count {
    char function[kNameSize];
    int calls;
    char keys[kKeyedCalls][kNameSize];  // of the first calls, as ASCII
};

// The counted calls from..to of function fail with error.
struct Failure {
    char function[kNameSize];
    DWORD error;
    int from;
    int to;
};

struct Plan {
    char watched[4096];  // the file whose calls count; empty for the program
    Count counts[kFunctions];
    Failure failures[2];
    void (*writeFirst)();  // runs once, as the first planned failure comes
    char told[kNameSize];  // each counted call of it writes tellLine
    char tellLine[64];
};

Plan g_plan = {};
const char kAnchor = 0;  // an address within this file, whichever it is
thread_local DWORD g_lastError = ERROR_SUCCESS;

bool Watched(const void* caller)
{
    Dl_info at;
    Dl_info own;
    if (!dladdr(caller, &at) || !at.dli_fname)
        return false;
    if (g_plan.watched[0])
        return strcmp(at.dli_fname, g_plan.watched) == 0;
    return dladdr(&kAnchor, &own) && at.dli_fbase == own.dli_fbase;
}

Count* CountOf(const char* function)
{
    if (strlen(function) >= kNameSize)
        return nullptr;
    for (Count& count : g_plan.counts)
        if (!count.function[0] || strcmp(count.function, function) == 0) {
            strcpy(count.function, function);
            return &count;
        }
    return nullptr;
}

}  // namespace

// The program's plan, which every copy of the stand-in asks.
extern "C" __attribute__((visibility("default"))) DWORD QuarvineStandInFault(const char* function, LPCWSTR key,
                                                                             const void* caller)
{
    Count* count = Watched(caller) ? CountOf(function) : nullptr;
    if (!count)
        return ERROR_SUCCESS;
    ++count->calls;
    if (key && count->calls <= kKeyedCalls)
        for (size_t i = 0; i + 1 < kNameSize && key[i]; ++i)
            count->keys[count->calls - 1][i] = static_cast<char>(key[i]);
    if (strcmp(g_plan.told, function) == 0) {
        ssize_t written = write(STDOUT_FILENO, g_plan.tellLine, strlen(g_plan.tellLine));
        (void)written;
    }
    for (const Failure& failure : g_plan.failures)
        if (strcmp(failure.function, function) == 0 && count->calls >= failure.from && count->calls <= failure.to) {
            void (*writer)() = g_plan.writeFirst;
            if (writer && &failure == &g_plan.failures[0]) {
                g_plan.writeFirst = nullptr;
                writer();
            }
            return failure.error;
        }
    return ERROR_SUCCESS;
}

void WatchCalls(const char* file)
{
    g_plan = Plan();
    if (file)
        strncpy(g_plan.watched, file, sizeof g_plan.watched - 1);
}

int CountedCalls(const char* function)
{
    Count* count = CountOf(function);
    return count ? count->calls : 0;
}

const char* KeyOfCountedCall(const char* function, int call)
{
    Count* count = CountOf(function);
    return count && call >= 1 && call <= kKeyedCalls ? count->keys[call - 1] : "";
}

namespace {

void PlanFailure(Failure& failure, const char* function, DWORD error, int first, int count)
{
    Count* counted = CountOf(function);
    const int before = counted ? counted->calls : 0;
    failure = Failure();
    strncpy(failure.function, function, kNameSize - 1);
    failure.error = error;
    failure.from = before + first;
    failure.to = count > INT_MAX - failure.from ? INT_MAX : failure.from + count - 1;
}

}  // namespace

void FailCalls(const char* function, DWORD error, int first, int count)
{
    PlanFailure(g_plan.failures[0], function, error, first, count);
    g_plan.failures[1] = Failure();
    g_plan.writeFirst = nullptr;
}

void AlsoFailCalls(const char* function, DWORD error, int first, int count)
{
    PlanFailure(g_plan.failures[1], function, error, first, count);
}

void WriteBeforeTheFailure(void (*write)())
{
    g_plan.writeFirst = write;
}

namespace {

DWORD AskPlan(const char* function, LPCWSTR key)
{
    static const auto plan = reinterpret_cast<decltype(&QuarvineStandInFault)>(
        dlsym(RTLD_DEFAULT, "QuarvineStandInFault"));
    return (plan ? plan : QuarvineStandInFault)(function, key, &kAnchor);
}

}  // namespace

void TellEachCall(const char* function, const char* line)
{
    strncpy(g_plan.told, function, kNameSize - 1);
    strncpy(g_plan.tellLine, line, sizeof g_plan.tellLine - 1);
}

DWORD CallFails(const char* function, LPCWSTR key)
{
    const DWORD error = AskPlan(function, key);
    if (error)
        SetLastError(error);
    return error;
}

void CountCall(const char* function)
{
    AskPlan(function, nullptr);
}

extern "C" {

DWORD WINAPI GetLastError()
{
    return g_lastError;
}

void WINAPI SetLastError(DWORD error)
{
    g_lastError = error;
}

}
