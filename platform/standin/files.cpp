// File attributes and folder creation on the host file system, paths in
// Windows form, with the length limits of Windows without long-path support.
#include <sys/stat.h>

#include "platform/standin/utf16.h"

namespace {

// A path and its terminator fit in MAX_PATH; a folder to be created also
// leaves room for an 8.3 name inside it.
const int kLongestPath = MAX_PATH - 1;
const int kLongestNewFolder = MAX_PATH - 12 - 1;

}  // namespace

extern "C" {

DWORD WINAPI GetFileAttributesW(LPCWSTR path)
{
    int length = lstrlenW(path);
    struct stat info;
    if (length == 0 || length > kLongestPath || stat(ToHostPath(path).c_str(), &info) != 0)
        return INVALID_FILE_ATTRIBUTES;
    return S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

// Creates the last folder of the path only; fails when its parent is
// missing or when anything of that name exists.
BOOL WINAPI CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES)
{
    int length = lstrlenW(path);
    return length > 0 && length <= kLongestNewFolder && mkdir(ToHostPath(path).c_str(), 0777) == 0;
}

}
