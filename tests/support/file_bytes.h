// Real files for the tests: paths in Windows form, bytes in and out, UTF-16LE text.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// An absolute host path as the module names it: UTF-16 on drive Z:, '\' for '/'.
inline std::u16string WindowsPath(const std::filesystem::path& path)
{
    std::u16string windows = u"Z:" + path.u16string();
    for (char16_t& c : windows)
        if (c == '/')
            c = '\\';
    return windows;
}

inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// text as UTF-16LE bytes, after a byte order mark when asked.
inline std::string Utf16Le(const std::u16string& text, bool byteOrderMark = true)
{
    std::string bytes = byteOrderMark ? "\xFF\xFE" : "";
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}
