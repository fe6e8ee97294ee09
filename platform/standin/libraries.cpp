// Library loading over the system's dynamic loader, and the running executable's path.
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include "platform/standin/utf16.h"

extern "C" {

HMODULE WINAPI LoadLibraryW(LPCWSTR fileName)
{
    if (!fileName || !*fileName)
        return nullptr;
    return static_cast<HMODULE>(dlopen(ToHostPath(fileName).c_str(), RTLD_NOW | RTLD_LOCAL));
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name)
{
    return reinterpret_cast<FARPROC>(dlsym(module, name));
}

// Only the executable (no module handle) is asked for. The path comes back
// in Windows form; one that does not fit is cut and the size returned, as
// Windows does.
DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR path, DWORD size)
{
    char target[PATH_MAX];
    ssize_t length = module ? -1 : readlink("/proc/self/exe", target, sizeof target - 1);
    if (length < 0 || size == 0)
        return 0;
    target[length] = 0;
    std::u16string windowsPath = FromUtf8(target);
    for (char16_t& c : windowsPath)
        if (c == '/')
            c = '\\';
    DWORD copied = windowsPath.size() < size ? static_cast<DWORD>(windowsPath.size()) : size - 1;
    windowsPath.copy(path, copied);
    path[copied] = 0;
    return windowsPath.size() < size ? copied : size;
}

}
