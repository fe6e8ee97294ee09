// The loader's notifications: loading the library attaches it, unloading
// detaches it, and so does the process's end, with the reserved argument
// set as Windows sets it then.
#include <dlfcn.h>

#include "platform/standin/windows.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
extern "C" void* __dso_handle;

namespace {

bool g_processEnding = false;

void MarkProcessEnding(void*)
{
    g_processEnding = true;
}

// exit() runs the handlers registered with a library before the libraries'
// destructors; dlclose runs the destructor first, and the handler after it.
// The C library's own registration: a sanitizer's stand-in for it adds a
// handler of its own each time, which a library loaded again and again
// would pile up.
void WatchProcessEnd()
{
    typedef int (*Register)(void (*)(void*), void*, void*);
    void* library = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return;
    if (const auto registerAtExit = reinterpret_cast<Register>(dlsym(library, "__cxa_atexit")))
        registerAtExit(MarkProcessEnding, nullptr, __dso_handle);
    dlclose(library);
}

__attribute__((constructor)) void Attach()
{
    WatchProcessEnd();
    DllMain(static_cast<HINSTANCE>(__dso_handle), DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) void Detach()
{
    DllMain(static_cast<HINSTANCE>(__dso_handle), DLL_PROCESS_DETACH, g_processEnding ? &g_processEnding : nullptr);
}

}  // namespace
