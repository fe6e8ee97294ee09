// Profile (ini) file reads and writes on files that the picture application
// on Windows shares. A null value removes the key; removing a whole section
// (a null key) is not offered: the module never does.
#include "platform/standin/faults.h"
#include "platform/standin/linux_paths.h"
#include "platform/standin/profile_file.h"
#include "platform/standin/profile_text.h"

namespace {

// The longest value text a number is read from; Windows reads no further.
const size_t kNumberTextLength = 29;

// The file's Linux path. A name without a folder is a file of the Windows
// folder, which the stand-in does not have; a path must fit MAX_PATH.
bool ProfilePath(LPCWSTR file, std::string& linuxPath)
{
    int length = lstrlenW(file);
    bool hasFolder = false;
    for (int i = 0; i < length; ++i)
        hasFolder |= file[i] == '\\' || file[i] == '/';
    return hasFolder && length < MAX_PATH && ToLinuxPath(file, linuxPath);
}

unsigned int DigitValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 36;
}

// The value's leading number as Windows reads it: blanks, a sign, then
// "0x", "0o" or "0b" for hexadecimal, octal or binary digits, decimal
// otherwise, wrapping at 32 bits; 0 without digits.
UINT LeadingNumber(const std::u16string& text)
{
    const std::u16string value = text.substr(0, kNumberTextLength);
    size_t at = 0;
    while (at < value.size() && value[at] <= ' ')
        ++at;
    bool negative = false;
    if (at < value.size() && (value[at] == '-' || value[at] == '+'))
        negative = value[at++] == '-';
    unsigned int base = 10;
    if (at + 1 < value.size() && value[at] == '0') {
        const char16_t prefix = value[at + 1];
        base = prefix == 'x' ? 16 : prefix == 'o' ? 8 : prefix == 'b' ? 2 : 10;
        at += base == 10 ? 0 : 2;
    }
    UINT number = 0;
    for (unsigned int digit; at < value.size() && (digit = DigitValue(value[at])) < base; ++at)
        number = number * base + digit;
    return negative ? 0u - number : number;
}

}  // namespace

extern "C" {

// The default when the file, the section or the key is missing, or the value is empty.
UINT WINAPI GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR file)
{
    if (CallFails("GetPrivateProfileIntW", key))
        return static_cast<UINT>(defaultValue);
    std::string path;
    std::string bytes;
    std::u16string value;
    if (!section || !key || !ProfilePath(file, path) || !ReadProfileFile(path, bytes) ||
        !ProfileText(std::move(bytes)).Read(section, key, value) || value.empty())
        return static_cast<UINT>(defaultValue);
    return LeadingNumber(value);
}

BOOL WINAPI WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file)
{
    if (CallFails("WritePrivateProfileStringW"))
        return FALSE;
    std::string path;
    if (!section || !key || !ProfilePath(file, path))
        return FALSE;
    return EditProfileFile(path, [&](std::string& bytes) {
        ProfileText text(std::move(bytes));
        if (value)
            text.Write(section, key, value);
        else
            text.Remove(section, key);
        bytes = text.Bytes();
    });
}

}
