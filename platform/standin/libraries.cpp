// Library loading over the system's dynamic loader, found as Windows finds
// a library, and the running executable's path.
#include <dlfcn.h>
#include <link.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/standin/faults.h"
#include "platform/standin/linux_paths.h"
#include "platform/standin/utf16.h"

namespace {

bool IsFullPath(const std::u16string& name)
{
    return name[0] == '\\' || name[0] == '/' || (name.size() > 1 && name[1] == ':');
}

// A library with this file name already in the process, the first loaded
// of several; Windows takes it without searching.
HMODULE FindLoaded(const std::u16string& name)
{
    struct Search {
        const std::u16string& name;
        std::string path;
    } search = {name, std::string()};
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void* data) {
            Search& search = *static_cast<Search*>(data);
            const char* slash = strrchr(info->dlpi_name, '/');
            if (!slash || !SameName(FromUtf8(slash + 1), search.name))
                return 0;
            search.path = info->dlpi_name;
            return 1;
        },
        &search);
    return search.path.empty() ? nullptr : static_cast<HMODULE>(dlopen(search.path.c_str(), RTLD_NOW | RTLD_NOLOAD));
}

// Loads the file the path names; false when there is no such file, so the search goes on.
bool LoadFile(const std::u16string& path, HMODULE& module)
{
    std::string linuxPath;
    struct stat info;
    if (!ToLinuxPath(path.c_str(), linuxPath) || stat(linuxPath.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    module = static_cast<HMODULE>(dlopen(linuxPath.c_str(), RTLD_NOW | RTLD_LOCAL));
    return true;
}

std::u16string ExecutableFolder()
{
    char target[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", target, sizeof target - 1);
    if (length <= 0)
        return std::u16string();
    target[length] = 0;
    std::u16string path = ToWindowsPath(target);
    return path.substr(0, path.rfind('\\'));
}

std::u16string CurrentFolder()
{
    char folder[PATH_MAX];
    return getcwd(folder, sizeof folder) ? ToWindowsPath(folder) : std::u16string();
}

// The folders of the standard search order with safe search on: the
// executable's, the system folders (none here), the current one, then PATH.
std::u16string SearchFolders()
{
    std::u16string folders = ExecutableFolder() + u';' + CurrentFolder();
    const char* path = getenv("PATH");
    if (path)
        folders += u';' + FromUtf8(path);
    return folders;
}

// Windows 7 without the update that brings the LOAD_LIBRARY_SEARCH flags
// refuses them; QUARVINE_NO_SEARCH_FLAGS makes the stand-in such a loader.
bool RefusesSearchFlags(DWORD flags)
{
    const DWORD searchFlags = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;
    return (flags & searchFlags) && getenv("QUARVINE_NO_SEARCH_FLAGS");
}

// A name without an extension is a ".dll"; a final '.' stands for no
// extension. A full path is loaded as it is, a name already loaded is taken
// as it is, and a name or a relative path is looked for in each folder of
// the search order.
HMODULE Load(LPCWSTR fileName)
{
    if (!fileName || !*fileName)
        return nullptr;
    std::u16string name = fileName;
    size_t folderEnd = name.find_last_of(u"\\/");
    if (name.find('.', folderEnd == std::u16string::npos ? 0 : folderEnd) == std::u16string::npos)
        name += u".dll";
    HMODULE module = nullptr;
    if (IsFullPath(name)) {
        LoadFile(name, module);
        return module;
    }
    if (folderEnd == std::u16string::npos) {
        module = FindLoaded(name.substr(0, name.find_last_not_of('.') + 1));
        if (module)
            return module;
    }
    const std::u16string folders = SearchFolders();
    for (size_t begin = 0; begin <= folders.size();) {
        size_t end = folders.find(';', begin);
        if (end == std::u16string::npos)
            end = folders.size();
        if (end > begin && LoadFile(folders.substr(begin, end - begin) + u'\\' + name, module))
            return module;
        begin = end + 1;
    }
    return nullptr;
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
