// The loader's notifications: loading the library attaches it, unloading detaches it.
#include "platform/standin/windows.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
extern "C" void* __dso_handle;

namespace {

__attribute__((constructor)) void Attach()
{
    DllMain(static_cast<HINSTANCE>(__dso_handle), DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) void Detach()
{
    DllMain(static_cast<HINSTANCE>(__dso_handle), DLL_PROCESS_DETACH, nullptr);
}

}  // namespace
