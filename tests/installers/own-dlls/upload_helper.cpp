// The upload library's own DLL: what the library answers comes from here.
#include <windows.h>

extern "C" __declspec(dllexport) int WINAPI HelperResult()
{
    return 1;
}
