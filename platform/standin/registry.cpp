// HKEY_LOCAL_MACHINE read from the folder named by QUARVINE_HKLM: a key is a
// folder, a value is a file holding the value's raw bytes. Names match
// regardless of letter case, as in the registry.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/standin/faults.h"
#include "platform/standin/utf16.h"

namespace {

const DWORD kStringType = 1;  // REG_SZ

// The entry of folder called name, a folder or not as asked; the exact name first.
bool FindEntry(const std::string& folder, const std::u16string& name, bool wantFolder, std::string& path)
{
    struct stat info;
    path = folder + '/' + ToUtf8(name.c_str());
    if (!name.empty() && name.find('/') == std::u16string::npos && name != u"." && name != u".." &&
        stat(path.c_str(), &info) == 0 && (S_ISDIR(info.st_mode) ? wantFolder : S_ISREG(info.st_mode) && !wantFolder))
        return true;
    DIR* entries = opendir(folder.c_str());
    bool found = false;
    for (struct dirent* entry; !found && entries && (entry = readdir(entries));) {
        path = folder + '/' + entry->d_name;
        found = SameName(FromUtf8(entry->d_name), name) && strcmp(entry->d_name, ".") != 0 &&
                strcmp(entry->d_name, "..") != 0 && stat(path.c_str(), &info) == 0 &&
                (S_ISDIR(info.st_mode) ? wantFolder : S_ISREG(info.st_mode) && !wantFolder);
    }
    if (entries)
        closedir(entries);
    return found;
}

bool IsPredefined(HKEY key)
{
    uint32_t low = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key));
    return low >= 0x80000000u && low < 0x80000010u;
}

// The folder a key handle stands for, none for the hives that are not kept;
// a handle from RegOpenKeyExW holds its folder's path.
const char* KeyFolder(HKEY key)
{
    const char* root = getenv("QUARVINE_HKLM");
    if (key == HKEY_LOCAL_MACHINE)
        return root && *root ? root : nullptr;
    return IsPredefined(key) ? nullptr : reinterpret_cast<const char*>(key);
}

// Reads up to room bytes of the value file at the start of data; false when it cannot be read.
bool ReadValue(int file, LPBYTE data, size_t room)
{
    for (size_t done = 0; done < room;) {
        ssize_t got = pread(file, data + done, room - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

extern "C" {

LSTATUS WINAPI RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, HKEY* result)
{
    if (const DWORD error = CallFails("RegOpenKeyExW"))
        return static_cast<LSTATUS>(error);
    const char* root = KeyFolder(key);
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!result)
        return ERROR_INVALID_PARAMETER;
    if (!root)
        return ERROR_FILE_NOT_FOUND;
    const std::u16string names = subKey ? subKey : u"";
    if (!names.empty() && names[0] == '\\')
        return ERROR_BAD_PATHNAME;
    std::string folder = root;
    for (size_t begin = 0; begin < names.size();) {
        size_t end = names.find('\\', begin);
        if (end == std::u16string::npos)
            end = names.size();
        std::string subfolder;
        if (end > begin) {
            if (!FindEntry(folder, names.substr(begin, end - begin), true, subfolder))
                return ERROR_FILE_NOT_FOUND;
            folder = subfolder;
        }
        begin = end + 1;
    }
    char* handle = strdup(folder.c_str());
    if (!handle)
        return ERROR_NOT_ENOUGH_MEMORY;
    *result = reinterpret_cast<HKEY>(handle);
    return ERROR_SUCCESS;
}

// A value that is not a plain file (a subkey of the same name, a pipe, a
// device) is no value.
LSTATUS WINAPI RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    if (const DWORD error = CallFails("RegQueryValueExW")) {
        // A value grown past the buffer: what the buffer holds is not settled.
        if (error == ERROR_MORE_DATA && data && size) {
            memset(data, 'X', *size);
            *size += 2;
        }
        return static_cast<LSTATUS>(error);
    }
    const char* folder = KeyFolder(key);
    std::string path;
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    if (!folder || !FindEntry(folder, name ? name : u"", false, path))
        return ERROR_FILE_NOT_FOUND;
    int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    if (file < 0 || fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) > 0xFFFFFFFFu) {
        if (file >= 0)
            close(file);
        return ERROR_FILE_NOT_FOUND;
    }
    const DWORD bytes = static_cast<DWORD>(info.st_size);
    const DWORD room = size ? *size : 0;
    LSTATUS status = ERROR_SUCCESS;
    // Windows leaves a buffer that is too small partly written.
    if (data && !ReadValue(file, data, bytes < room ? bytes : room))
        status = ERROR_FILE_NOT_FOUND;
    else if (data && bytes > room)
        status = ERROR_MORE_DATA;
    close(file);
    if (status != ERROR_FILE_NOT_FOUND) {
        if (type)
            *type = kStringType;
        if (size)
            *size = bytes;
    }
    return status;
}

LSTATUS WINAPI RegCloseKey(HKEY key)
{
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!IsPredefined(key))
        free(key);
    return ERROR_SUCCESS;
}

}
