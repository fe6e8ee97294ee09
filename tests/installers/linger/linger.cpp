// A program that never exits, like Wine's desktop process: put in the
// Windows folder, it stands for a program of the system's own that an
// installer starts and leaves behind. A window program, so that Wine gives
// it no console of its own.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    Sleep(INFINITE);
    return 0;
}
