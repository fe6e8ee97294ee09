// The loader's notifications: loading the library attaches it, unloading
// detaches it, and so does the process's end, with the reserved argument
// set as Windows sets it then.
#include <stdlib.h>

#include "platform/standin/windows.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
extern "C" void* __dso_handle;

namespace {

bool g_processEnding = false;

void MarkProcessEnding()
{
    g_processEnding = true;
}

__attribute__((constructor)) void Attach()
{
    // exit() runs this before the libraries' destructors; dlclose runs the
    // destructor first, and this only after it.
    atexit(MarkProcessEnding);
    DllMain(static_cast<HINSTANCE>(__dso_handle), DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) void Detach()
{
    DllMain(static_cast<HINSTANCE>(__dso_handle), DLL_PROCESS_DETACH, g_processEnding ? &g_processEnding : nullptr);
}

}  // namespace
