// Library loading over the system's dynamic loader, by full path, and the
// running executable's path.
#include <dlfcn.h>
#include <link.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/standin/faults.h"
#include "platform/standin/linux_paths.h"
#include "platform/standin/stop.h"
#include "platform/standin/utf16.h"

namespace {

bool IsFullPath(const std::u16string& name)
{
    return !name.empty() && (name[0] == '\\' || name[0] == '/' || (name.size() > 1 && name[1] == ':'));
}

// Loads the file the path names; null when there is none, or a folder.
HMODULE LoadFile(const std::u16string& path)
{
    std::string linuxPath;
    struct stat info;
    if (!ToLinuxPath(path.c_str(), linuxPath) || stat(linuxPath.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return nullptr;
    return static_cast<HMODULE>(dlopen(linuxPath.c_str(), RTLD_NOW | RTLD_LOCAL));
}

// Windows 7 without the update that brings the LOAD_LIBRARY_SEARCH flags
// refuses them; QUARVINE_NO_SEARCH_FLAGS makes the stand-in such a loader.
bool RefusesSearchFlags(DWORD flags)
{
    const DWORD searchFlags = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;
    return (flags & searchFlags) && getenv("QUARVINE_NO_SEARCH_FLAGS");
}

// A name without an extension is a ".dll". The module names a full path
// alone, so no search order is carried: a name or a relative path stops.
HMODULE Load(LPCWSTR fileName)
{
    std::u16string name = fileName ? fileName : u"";
    if (!IsFullPath(name))
        Stop("LoadLibraryExW: the module does not ask for this: a name that is not a full path\n");
    size_t folderEnd = name.find_last_of(u"\\/");
    if (name.find('.', folderEnd) == std::u16string::npos)
        name += u".dll";
    return LoadFile(name);
}

}  // namespace

extern "C" {

// The flags change only where a library's own libraries come from, which
// the system's loader decides here; the search in the library's folder
// takes a full path alone.
HMODULE WINAPI LoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD flags)
{
    if (CallFails("LoadLibraryExW"))
        return nullptr;
    if (file || RefusesSearchFlags(flags) ||
        ((flags & LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR) && !(fileName && IsFullPath(fileName)))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HMODULE module = Load(fileName);
    if (!module)
        SetLastError(ERROR_MOD_NOT_FOUND);
    return module;
}

// Only what the library itself exports, as on Windows; dlsym would also
// find what the libraries it depends on define.
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name)
{
    if (CallFails("GetProcAddress"))
        return nullptr;
    struct link_map* library = nullptr;
    if (!module || reinterpret_cast<uintptr_t>(name) < 0x10000 || dlinfo(module, RTLD_DI_LINKMAP, &library) != 0)
        return nullptr;
    void* entry = dlsym(module, name);
    Dl_info where;
    struct link_map* owner = nullptr;
    if (!entry || !dladdr1(entry, &where, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) || owner != library)
        return nullptr;
    return reinterpret_cast<FARPROC>(entry);
}

// Only the executable (no module handle) is asked for. The path comes back
// in Windows form; one that does not fit is cut and the size returned, as
// Windows does. Made to fail with ERROR_INSUFFICIENT_BUFFER, it answers as
// Windows XP does for an executable in a folder too deep for the buffer,
// beside its own: the buffer filled whole and left unterminated.
DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR path, DWORD size)
{
    const DWORD error = CallFails("GetModuleFileNameW");
    char target[PATH_MAX];
    ssize_t length = module || (error && error != ERROR_INSUFFICIENT_BUFFER)
                         ? -1
                         : readlink("/proc/self/exe", target, sizeof target - 1);
    if (length < 0 || size == 0)
        return 0;
    target[length] = 0;
    std::u16string windowsPath = ToWindowsPath(target);
    if (error) {
        windowsPath.erase(windowsPath.rfind('\\'));
        windowsPath.erase(windowsPath.rfind('\\') + 1);
        windowsPath.append(size, u'x');
        windowsPath.copy(path, size);
        return size;
    }
    DWORD copied = windowsPath.size() < size ? static_cast<DWORD>(windowsPath.size()) : size - 1;
    windowsPath.copy(path, copied);
    path[copied] = 0;
    return windowsPath.size() < size ? copied : size;
}

}
