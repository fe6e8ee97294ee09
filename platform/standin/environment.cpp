// %NAME% references expanded over the process environment, with the counting
// rules of ExpandEnvironmentStringsW.
#include <string.h>

#include <vector>

#include "platform/standin/faults.h"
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

// One piece of the expansion: plain text, or the value of a variable.
struct Piece {
    std::u16string text;
    bool isValue;
};

// A reference that names no variable stays as written, as plain text, and
// the scan goes on after its closing '%'; a '%' without a partner is plain text.
std::vector<Piece> Expand(LPCWSTR source)
{
    std::vector<Piece> pieces;
    for (LPCWSTR at = source; *at;) {
        LPCWSTR close = nullptr;
        if (*at == '%')
            for (LPCWSTR look = at + 1; *look && !close; ++look)
                close = *look == '%' ? look : nullptr;
        const char* value = close ? FindVariable(ToUtf8(std::u16string(at + 1, close).c_str())) : nullptr;
        if (value) {
            pieces.push_back({FromUtf8(value), true});
            at = close + 1;
            continue;
        }
        LPCWSTR end = close ? close + 1 : at + 1;
        if (pieces.empty() || pieces.back().isValue)
            pieces.push_back({u"", false});
        pieces.back().text.append(at, end);
        at = end;
    }
    return pieces;
}

}  // namespace

// The result counts characters with the terminator: the size needed, also
// when the buffer is too small (or none). A buffer too small takes plain
// text up to one character short of its size, unterminated, and a value
// whole and terminated or not at all, the terminator then in its place.
extern "C" DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size)
{
    if (CallFails("ExpandEnvironmentStringsW"))
        return 0;
    const std::vector<Piece> pieces = Expand(source ? source : TEXT(""));
    DWORD needed = 1;
    for (const Piece& piece : pieces)
        needed += static_cast<DWORD>(piece.text.size());
    if (!destination || size == 0)
        return needed;
    DWORD written = 0;
    for (const Piece& piece : pieces) {
        const DWORD length = static_cast<DWORD>(piece.text.size());
        if (piece.isValue && written + length >= size) {
            destination[written] = 0;
            break;
        }
        const DWORD fits = piece.isValue || written + length < size ? length : size - 1 - written;
        piece.text.copy(destination + written, fits);
        written += fits;
        if (piece.isValue)
            destination[written] = 0;
        if (fits < length)
            break;
    }
    if (size >= needed)
        destination[needed - 1] = 0;
    return needed;
}
