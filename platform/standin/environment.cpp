// %NAME% references expanded over the process environment, with the counting
// rules of ExpandEnvironmentStringsW.
#include <string.h>

#include "platform/standin/utf16.h"

extern char** environ;

namespace {

char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The variable's value, its name matched regardless of letter case as on
// Windows; where Linux holds names that differ only in case, the exact one wins.
const char* FindVariable(const std::string& name)
{
    const char* sameButCase = nullptr;
    for (char** entry = environ; entry && *entry && !name.empty(); ++entry) {
        const char* equals = strchr(*entry, '=');
        if (!equals || static_cast<size_t>(equals - *entry) != name.size())
            continue;
        if (name.compare(0, name.size(), *entry, name.size()) == 0)
            return equals + 1;
        bool same = true;
        for (size_t i = 0; same && i < name.size(); ++i)
            same = UpperAscii(name[i]) == UpperAscii((*entry)[i]);
        if (same && !sameButCase)
            sameButCase = equals + 1;
    }
    return sameButCase;
}

// A reference that names no variable stays as written and the scan goes on
// after its closing '%'; a '%' without a partner is plain text.
std::u16string Expand(LPCWSTR source)
{
    std::u16string out;
    for (LPCWSTR at = source; *at;) {
        LPCWSTR close = nullptr;
        if (*at == '%')
            for (LPCWSTR look = at + 1; *look && !close; ++look)
                close = *look == '%' ? look : nullptr;
        if (!close) {
            out += *at++;
            continue;
        }
        const char* value = FindVariable(ToUtf8(std::u16string(at + 1, close).c_str()));
        if (value)
            out += FromUtf8(value);
        else
            out.append(at, close + 1);
        at = close + 1;
    }
    return out;
}

}  // namespace

// The result counts characters with the terminator. A buffer that is too
// small (or none) gets what fits, unterminated, and the size it needs.
extern "C" DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size)
{
    std::u16string expanded = Expand(source ? source : TEXT(""));
    DWORD needed = static_cast<DWORD>(expanded.size() + 1);
    if (!destination)
        return needed;
    expanded.copy(destination, size < needed ? size : needed - 1);
    if (size >= needed)
        destination[needed - 1] = 0;
    return needed;
}
