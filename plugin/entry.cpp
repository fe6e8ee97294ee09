#include "plugin/host.h"
#include "userdata/user_data_path.h"

HMODULE g_moduleHandle = nullptr;
int g_stringSize = 0;
StackEntry** g_stackTop = nullptr;
LPWSTR g_variables = nullptr;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    g_moduleHandle = instance;
    if (reason == DLL_PROCESS_DETACH)
        g_userDataPath.Clear();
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
