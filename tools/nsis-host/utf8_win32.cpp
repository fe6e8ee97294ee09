/*
 * Converts between UTF-8 and UTF-16 in two calls, one that measures and one that writes.
 */
#include "tools/nsis-host/utf8.h"

#include <windows.h>

std::string ToUtf8(const char16_t* text)
{
    const wchar_t* wide = reinterpret_cast<const wchar_t*>(text);
    int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    // The measured size includes the terminator, which the return through c_str() cuts off; a
    // failed measurement leaves a single zero and so an empty text.
    std::string bytes(size > 0 ? size : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, &bytes[0], size, nullptr, nullptr);
    return std::string(bytes.c_str());
}

std::u16string FromUtf8(const std::string& text)
{
    int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::u16string wide(size > 0 ? size : 1, u'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, reinterpret_cast<wchar_t*>(&wide[0]), size);
    return std::u16string(wide.c_str());
}
