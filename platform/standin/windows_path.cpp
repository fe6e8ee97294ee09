#include "platform/standin/windows_path.h"

#include "platform/standin/utf16.h"

std::u16string ToWindowsPath(const std::string& host)
{
    std::u16string path = u"Z:" + FromUtf8(host);
    for (char16_t& c : path)
        if (c == '/')
            c = '\\';
    return path;
}
