// File attributes and folder creation on the Linux file system, paths in
// Windows form, with the length limits of Windows without long-path support.
#include <sys/stat.h>

#include "platform/standin/faults.h"
#include "platform/standin/linux_paths.h"

namespace {

// A path and its terminator fit in MAX_PATH; a folder to be created also
// leaves room for an 8.3 name inside it.
const int kLongestPath = MAX_PATH - 1;
const int kLongestNewFolder = MAX_PATH - 12 - 1;

}  // namespace

extern "C" {

// A file or folder with no write bit at all is read-only; a name that
// starts with '.' is hidden. Pipes and devices have no attributes.
DWORD WINAPI GetFileAttributesW(LPCWSTR path)
{
    if (CallFails("GetFileAttributesW"))
        return INVALID_FILE_ATTRIBUTES;
    int length = lstrlenW(path);
    std::string linuxPath;
    struct stat info;
    if (length > kLongestPath || !ToLinuxPath(path, linuxPath) || stat(linuxPath.c_str(), &info) != 0 ||
        !(S_ISDIR(info.st_mode) || S_ISREG(info.st_mode)))
        return INVALID_FILE_ATTRIBUTES;
    DWORD attributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (!(info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (linuxPath.size() > 1 && linuxPath[linuxPath.rfind('/', linuxPath.size() - 2) + 1] == '.')
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes;
}

// Creates the last folder of the path only; fails when its parent is
// missing or when anything of that name exists.
BOOL WINAPI CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES)
{
    if (CallFails("CreateDirectoryW"))
        return FALSE;
    int length = lstrlenW(path);
    std::string linuxPath;
    return length <= kLongestNewFolder && ToLinuxPath(path, linuxPath) && mkdir(linuxPath.c_str(), 0777) == 0;
}

}
