/*
 * Decodes the path as UTF-8, puts the drive before it and turns slashes round.
 */
#include "platform/standin/windows_path.h"

#include "platform/standin/utf16.h"

std::u16string ToWindowsPath(const std::string& linuxPath)
{
    std::u16string path = u"Z:" + FromUtf8(linuxPath);
    for (char16_t& c : path)
        if (c == '/')
            c = '\\';
    return path;
}
