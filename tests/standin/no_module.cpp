// The stand-in's loader notifies the module it is linked with; these tests
// link the stand-in alone, so its notifications end here.
#include "platform/standin/windows.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
