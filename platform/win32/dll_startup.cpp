// The DLL's start-up without the C runtime, which would double its size:
// static constructors run before DllMain first sees the process, and the
// destructors they registered run after DllMain has seen it leave.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

typedef void(__cdecl* StartupFunction)();

// Laid out by the linker: a -1 marker, the constructors, then a null.
extern "C" StartupFunction __CTOR_LIST__[];

namespace {

const int kMaxExitFunctions = 8;
StartupFunction g_exitFunctions[kMaxExitFunctions];
int g_exitFunctionCount = 0;

void RunConstructors()
{
    int count = 0;
    while (__CTOR_LIST__[count + 1])
        ++count;
    while (count > 0)
        __CTOR_LIST__[count--]();
}

void RunExitFunctions()
{
    while (g_exitFunctionCount > 0)
        g_exitFunctions[--g_exitFunctionCount]();
}

}  // namespace

extern "C" int __cdecl atexit(StartupFunction function)
{
    if (g_exitFunctionCount == kMaxExitFunctions)
        return -1;
    g_exitFunctions[g_exitFunctionCount++] = function;
    return 0;
}

extern "C" BOOL WINAPI DllStartup(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH)
        RunConstructors();
    BOOL result = DllMain(instance, reason, reserved);
    if (reason == DLL_PROCESS_DETACH)
        RunExitFunctions();
    return result;
}
