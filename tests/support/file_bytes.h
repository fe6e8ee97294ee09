// Real files for the tests: bytes in and out, UTF-16LE text.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The file's lines without their line ends; none for no file.
inline std::vector<std::string> ReadLines(const std::filesystem::path& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path, std::ios::binary);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A registry string value of ASCII text as its bytes: UTF-16LE, with its
// terminator unless asked not to.
inline std::string Utf16Value(const std::string& ascii, bool terminated = true)
{
    std::string bytes;
    for (char c : ascii)
        bytes += {c, '\0'};
    return terminated ? bytes + std::string(2, '\0') : bytes;
}

// text as UTF-16LE bytes, after a byte order mark when asked; any type of
// 16-bit code unit, as the Windows build's WCHAR is not char16_t.
template <typename Unit>
std::string Utf16Le(const std::basic_string<Unit>& text, bool byteOrderMark = true)
{
    std::string bytes = byteOrderMark ? "\xFF\xFE" : "";
    for (Unit c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

inline std::string Utf16Le(const char16_t* text, bool byteOrderMark = true)
{
    return Utf16Le(std::u16string(text), byteOrderMark);
}

// UTF-16LE bytes as their code units, after the byte order mark where there
// is one; an odd last byte is left out.
template <typename Unit = char16_t>
std::basic_string<Unit> FromUtf16Le(const std::string& bytes)
{
    std::basic_string<Unit> text;
    for (size_t i = bytes.compare(0, 2, "\xFF\xFE") == 0 ? 2 : 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<Unit>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
    return text;
}

// bytes as two hexadecimal digits each, as reg and WriteRegBin take a binary value.
inline std::string Hex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char byte : bytes)
        hex += {kDigits[byte >> 4], kDigits[byte & 15]};
    return hex;
}
