// PathAppendW, PathRemoveFileSpecW and the text calls: lstrlenW, lstrcpyW,
// lstrcpynW, wsprintfW and WideCharToMultiByte to UTF-8.
#include "tests/parity/probe/probe.h"

namespace {

// Both texts are owned strings, since the last row builds its texts at run time; a bare pointer to
// them would dangle.
struct AppendRow {
    const char* row;
    WideText path;
    WideText more;
};

struct RemoveRow {
    const char* row;
    const WCHAR* path;
};

// The length counts the closing zero, as lstrcpynW takes it: 3 leaves room for two characters, and
// 6 is just enough for the five of "hello".
struct CopyRow {
    const char* row;
    int maxLength;
};

// Where a returned pointer points: the caller's buffer, or elsewhere.
std::string Returned(const WCHAR* returned, const WCHAR* buffer)
{
    if (returned == buffer)
        return "returns the buffer";
    return returned ? "returns another address" : "returns null";
}

void PathRows()
{
    // The rows go through the ways a join can meet: backslashes on either side, dots that climb,
    // roots, and empty texts. The last one joins 150 and 150 characters with a backslash, 301 in
    // all, which is more than the 260 of MAX_PATH.
    const AppendRow appends[] = {
        {"a name", TEXT("C:\\one"), TEXT("two")},
        {"a path ending in a backslash", TEXT("C:\\one\\"), TEXT("two")},
        {"a name after a backslash", TEXT("C:\\one"), TEXT("\\two")},
        {"a name after .\\", TEXT("C:\\one"), TEXT(".\\two")},
        {"a path that begins with ..\\", TEXT("..\\path1\\path2"), TEXT("path3")},
        {"..\\ up one folder", TEXT("C:\\one\\two"), TEXT("..\\three")},
        {"..\\..\\ past the drive root", TEXT("C:\\one"), TEXT("..\\..\\two")},
        {"a drive root", TEXT("C:\\"), TEXT("two")},
        {"a drive without a backslash", TEXT("C:"), TEXT("two")},
        {"a UNC root", TEXT("\\\\server\\share"), TEXT("two")},
        {"..\\ below a UNC root", TEXT("\\\\server\\share\\one"), TEXT("..\\two")},
        {"an empty text to a path", TEXT("C:\\one"), TEXT("")},
        {"a name to an empty text", TEXT(""), TEXT("two")},
        {"an empty text to an empty text", TEXT(""), TEXT("")},
        {"a result longer than MAX_PATH", WideText(150, 'a'), WideText(150, 'b')},
    };
    for (const AppendRow& row : appends) {
        WCHAR path[MAX_PATH] = {};
        // The string's copy writes no closing zero. The zeroed array and the bound of MAX_PATH - 1
        // supply it, so both must stay.
        row.path.copy(path, MAX_PATH - 1);
        // PathAppendW edits the path in place and expects room for MAX_PATH characters. The call
        // has a statement of its own because C++ does not fix which side of a + runs first, and
        // Quoted must read the path after the change.
        const BOOL appended = PathAppendW(path, row.more.c_str());
        // The path is printed whether the call succeeded or not, so a row also shows what a
        // refused append leaves in the buffer.
        Print(std::string("PathAppendW: ") + row.row, Truth(appended) + ", " + Quoted(path));
    }

    const RemoveRow removes[] = {
        {"a file in a folder", TEXT("C:\\dir\\file.exe")},
        {"a file at the drive root", TEXT("C:\\file.exe")},
        {"a drive root", TEXT("C:\\")},
        {"a drive without a backslash", TEXT("C:")},
        {"a folder with a trailing backslash", TEXT("C:\\dir\\")},
        {"a path through ..", TEXT("C:\\dir\\..\\file")},
        {"a file on a UNC share", TEXT("\\\\server\\share\\file")},
        {"a UNC root", TEXT("\\\\server\\share")},
        {"a name at the root of the current drive", TEXT("\\file")},
        {"a bare name", TEXT("file.exe")},
        {"an empty text", TEXT("")},
    };
    for (const RemoveRow& row : removes) {
        WCHAR path[MAX_PATH] = {};
        // This call also edits in place, so the literal goes into a fresh, zeroed buffer for each
        // row.
        WideText(row.path).copy(path, MAX_PATH - 1);
        const BOOL removed = PathRemoveFileSpecW(path);
        Print(std::string("PathRemoveFileSpecW: ") + row.row, Truth(removed) + ", " + Quoted(path));
    }
}

// The bytes as two hexadecimal digits each, a blank between two.
std::string SpacedHex(const char* bytes, int count)
{
    // A count of 0 gives an empty text. The count must not pass the end of the buffer, since no
    // closing zero is looked for.
    std::string hex;
    for (int i = 0; i < count; ++i)
        hex += (i ? " " : "") + Hex(std::string(1, bytes[i]));
    return hex;
}

void Utf8Rows()
{
    // In UTF-8 this takes 8 bytes: 1 for the letter, 4 for the surrogate pair (U+1F642), 2 for
    // U+00E9 and 1 for the closing zero. The length of -1 in the calls below is what brings the
    // zero into the count.
    const WCHAR text[] = {'a', 0xD83D, 0xDE42, 0xE9, 0};
    Print("WideCharToMultiByte: the size of a text outside ASCII",
          "returns " + Number(WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr)));
    char bytes[16] = {};
    int written = WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr);
    Print("WideCharToMultiByte: a text outside ASCII", "returns " + Number(written) + ", " + SpacedHex(bytes, written));
    // A room of 7 is one byte short of the 8 needed, so only the closing zero lacks a place. This
    // is the closest a buffer can come and still be too small.
    Print("WideCharToMultiByte: a buffer too small",
          "returns " + Number(WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, 7, nullptr, nullptr)));
    // The high half of a pair is followed by a plain letter, so it has no UTF-8 form of its own.
    // The flags of 0 do not ask for an error, and the row shows what is written in its place.
    const WCHAR lone[] = {0xD83D, 'x', 0};
    written = WideCharToMultiByte(CP_UTF8, 0, lone, -1, bytes, sizeof bytes, nullptr, nullptr);
    Print("WideCharToMultiByte: a lone surrogate", "returns " + Number(written) + ", " + SpacedHex(bytes, written));
}

void StringRows()
{
    Print("lstrlenW: a text", "returns " + Number(lstrlenW(TEXT("abc"))));
    Print("lstrlenW: null", "returns " + Number(lstrlenW(nullptr)));
    WCHAR copy[8] = {};
    // The copy runs before the Print statement, so Quoted cannot read the buffer too early.
    const LPWSTR copied = lstrcpyW(copy, TEXT("abc"));
    Print("lstrcpyW: a text", Returned(copied, copy) + ", " + Quoted(copy));

    const CopyRow copies[] = {
        {"a length that cuts the text", 3},
        {"a length that fits the text and its end", 6},
        {"a length beyond the text", 10},
        {"a length of 1", 1},
        {"a length of 0", 0},
    };
    for (const CopyRow& row : copies) {
        WCHAR buffer[12];
        // The fill shows which places the call left alone. It also matters for a length of 0,
        // where nothing may be assumed about a closing zero in the buffer.
        for (WCHAR& c : buffer)
            c = 'x';
        const LPWSTR returned = lstrcpynW(buffer, TEXT("hello"), row.maxLength);
        // A fixed count of 8 is printed, past any zero. With a length of 3 the text is
        // 'he<NUL>xxxxx': two characters, the end, and five places not touched.
        Print(std::string("lstrcpynW: ") + row.row, Returned(returned, buffer) + ", " + Quoted(buffer, 8));
    }

    // wsprintfW stores at most 1024 characters with the closing zero, so 1100 places hold even the
    // output of the 2000-character row.
    WCHAR out[1100];
    int length = wsprintfW(out, TEXT("%d"), 0);
    Print("wsprintfW: %d of 0", "returns " + Number(length) + ", " + Quoted(out));
    length = wsprintfW(out, TEXT("%d"), -123);
    Print("wsprintfW: %d of -123", "returns " + Number(length) + ", " + Quoted(out));
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, so a
    // minus sign before it would not give an int.
    length = wsprintfW(out, TEXT("%d"), -2147483647 - 1);
    Print("wsprintfW: %d of the smallest int", "returns " + Number(length) + ", " + Quoted(out));
    length = wsprintfW(out, TEXT("%d"), 2147483647);
    Print("wsprintfW: %d of the largest int", "returns " + Number(length) + ", " + Quoted(out));
    length = wsprintfW(out, TEXT("%04d-%02d-%02d"), 2026, 3, 7);
    Print("wsprintfW: a date as %04d-%02d-%02d", "returns " + Number(length) + ", " + Quoted(out));
    const WideText longFormat(2000, 'y');
    // The long text is itself the format. It holds no percent sign, so no argument is read and the
    // output would be the same 2000 characters.
    length = wsprintfW(out, longFormat.c_str());
    // The length kept is measured with lstrlenW and set beside the returned count, so a cut shows
    // without printing the whole text.
    Print("wsprintfW: an output of 2000 characters",
          "returns " + Number(length) + ", " + Number(lstrlenW(out)) + " characters kept");

    Utf8Rows();
}

}  // namespace

void PathAndStringRows()
{
    PathRows();
    StringRows();
}
