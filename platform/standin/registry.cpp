// HKEY_LOCAL_MACHINE read from the folder named by QUARVINE_HKLM: a key is a
// folder, a value is a file holding the value's raw bytes.
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/standin/utf16.h"

namespace {

struct OpenKey {
    std::string folder;
};

}  // namespace

extern "C" {

LSTATUS WINAPI RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, HKEY* result)
{
    const char* root = getenv("QUARVINE_HKLM");
    struct stat info;
    if (key != HKEY_LOCAL_MACHINE || !root || !*root)
        return ERROR_FILE_NOT_FOUND;
    std::string folder = std::string(root) + "/" + ToHostPath(subKey);
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return ERROR_FILE_NOT_FOUND;
    *result = reinterpret_cast<HKEY>(new OpenKey{folder});
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    std::ifstream file(reinterpret_cast<OpenKey*>(key)->folder + "/" + ToUtf8(name), std::ios::binary);
    if (!file)
        return ERROR_FILE_NOT_FOUND;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (type)
        *type = 1;
    if (!size)
        return data ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
    DWORD room = *size;
    *size = static_cast<DWORD>(bytes.size());
    if (!data)
        return ERROR_SUCCESS;
    // Windows leaves a buffer that is too small partly written.
    bytes.copy(reinterpret_cast<char*>(data), bytes.size() < room ? bytes.size() : room);
    return bytes.size() <= room ? ERROR_SUCCESS : ERROR_MORE_DATA;
}

LSTATUS WINAPI RegCloseKey(HKEY key)
{
    delete reinterpret_cast<OpenKey*>(key);
    return ERROR_SUCCESS;
}

}
