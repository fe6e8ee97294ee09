#include "plugin/host.h"

HMODULE g_moduleHandle = nullptr;
int g_stringSize = 0;
StackEntry** g_stackTop = nullptr;
LPWSTR g_variables = nullptr;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    g_moduleHandle = instance;
    // A host that loads and unloads the module again and again gets its
    // memory back each time: nothing outside holds the module's objects.
    // At process exit (reserved set) the other threads are gone, perhaps
    // holding the heap's lock: nothing is freed, nothing called.
    if (reason == DLL_PROCESS_DETACH && !reserved)
        ReleaseModuleObjects();
    return TRUE;
}

extern "C" UINT __cdecl PluginCallback(int)
{
    return 0;
}

extern "C" void __cdecl Init(HWND, int stringSize, LPWSTR variables, StackEntry** stackTop,
                             ExtraParameters* extra)
{
    g_stringSize = stringSize;
    g_stackTop = stackTop;
    g_variables = variables;
    OutputDebugStringW(TEXT("Quarvine****************Init"));
    // A host without the registration entry has nothing to call back into.
    if (extra && extra->registerPluginCallback)
        extra->registerPluginCallback(g_moduleHandle, PluginCallback);
}
