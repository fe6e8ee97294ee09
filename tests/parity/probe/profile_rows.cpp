// GetPrivateProfileIntW and WritePrivateProfileStringW, each row on a file
// of its own, so that no profile cache can carry one row into the next.
#include <vector>

#include "tests/parity/probe/probe.h"

namespace {

// No row stores 99 as its value, so a 99 in the output points to the default coming back.
const INT kDefault = 99;

// No value in the file member means that the file must not exist, which is not the same as an
// empty file.
struct Read {
    const char* row;
    std::optional<std::string> file;
    const WCHAR* section;
    const WCHAR* key;
};

struct Write {
    const char* row;
    std::optional<std::string> before;
    const WCHAR* section;
    const WCHAR* key;
    // Null asks for the key to be removed, while an empty text stores an empty value.
    const WCHAR* value;
};

// Windows may write into the names it is given (it trims them), so each
// call gets copies it may change.
std::vector<WCHAR> Writable(const WCHAR* text)
{
    // The zero is pushed before it is tested, so the copy always has its end. An empty text gives
    // one element, not an empty vector whose data() might be null.
    std::vector<WCHAR> copy;
    do
        copy.push_back(*text);
    while (*text++);
    return copy;
}

// The kind keeps the two tables apart and the index keeps rows apart, as in read-0.ini and
// write-0.ini. Names are not printed, so a new row in the middle shifts the files but not the
// other lines of output.
std::string FileName(const char* kind, size_t index)
{
    return kind + std::to_string(index) + ".ini";
}

}  // namespace

void ProfileRows()
{
    // These 32 characters carry their digits at the far end, so the number printed tells where a
    // reader stopped: one that keeps 30 characters sees 27 zeros and then 123.
    const std::string kLongValue = std::string(27, '0') + "12345";
    // Many rows sit at the edges of number parsing. 4294967297 is 2^32 + 1, so arithmetic that
    // wraps at 32 bits gives 1, and 0x100000000 would give 0; a reader that refuses or limits such
    // values prints something else. The files spell out their CR and LF because PutFile writes the
    // bytes unchanged.
    const Read reads[] = {
        {"value 0x10", "[s]\r\nkey=0x10\r\n", TEXT("s"), TEXT("key")},
        {"value ' 42'", "[s]\r\nkey= 42\r\n", TEXT("s"), TEXT("key")},
        {"value +5", "[s]\r\nkey=+5\r\n", TEXT("s"), TEXT("key")},
        {"value -7", "[s]\r\nkey=-7\r\n", TEXT("s"), TEXT("key")},
        {"value 42abc", "[s]\r\nkey=42abc\r\n", TEXT("s"), TEXT("key")},
        {"value 007", "[s]\r\nkey=007\r\n", TEXT("s"), TEXT("key")},
        {"value abc", "[s]\r\nkey=abc\r\n", TEXT("s"), TEXT("key")},
        {"value 4294967297", "[s]\r\nkey=4294967297\r\n", TEXT("s"), TEXT("key")},
        {"value in double quotes", "[s]\r\nkey=\"9\"\r\n", TEXT("s"), TEXT("key")},
        {"an empty value", "[s]\r\nkey=\r\n", TEXT("s"), TEXT("key")},
        {"a value of 32 characters, 27 zeros then 12345", "[s]\r\nkey=" + kLongValue + "\r\n", TEXT("s"), TEXT("key")},
        {"blanks around the name and the value", "[s]\r\n  key = 5 \r\n", TEXT("s"), TEXT("key")},
        {"names in another letter case", "[S]\r\nKEY=3\r\n", TEXT("s"), TEXT("key")},
        {"a missing key", "[s]\r\nother=1\r\n", TEXT("s"), TEXT("key")},
        {"a missing section", "[t]\r\nkey=1\r\n", TEXT("s"), TEXT("key")},
        {"a missing file", std::nullopt, TEXT("s"), TEXT("key")},
        {"the section named '', after keys outside any section", "key=1\r\n[]\r\nkey=2\r\n", TEXT(""), TEXT("key")},
        {"a UTF-16LE file with its mark", Utf16Le(WideText(TEXT("[s]\r\nkey=7\r\n"))), TEXT("s"), TEXT("key")},
        {"a file without a final line break", "[s]\r\nkey=8", TEXT("s"), TEXT("key")},
        {"value '1 2'", "[s]\r\nkey=1 2\r\n", TEXT("s"), TEXT("key")},
        {"value -", "[s]\r\nkey=-\r\n", TEXT("s"), TEXT("key")},
        {"value '- 5'", "[s]\r\nkey=- 5\r\n", TEXT("s"), TEXT("key")},
        {"value +-5", "[s]\r\nkey=+-5\r\n", TEXT("s"), TEXT("key")},
        {"value -0x10", "[s]\r\nkey=-0x10\r\n", TEXT("s"), TEXT("key")},
        {"value 0X10", "[s]\r\nkey=0X10\r\n", TEXT("s"), TEXT("key")},
        {"value 0x", "[s]\r\nkey=0x\r\n", TEXT("s"), TEXT("key")},
        {"value 0xg", "[s]\r\nkey=0xg\r\n", TEXT("s"), TEXT("key")},
        {"value 0o17", "[s]\r\nkey=0o17\r\n", TEXT("s"), TEXT("key")},
        {"value 0o8", "[s]\r\nkey=0o8\r\n", TEXT("s"), TEXT("key")},
        {"value 0b101", "[s]\r\nkey=0b101\r\n", TEXT("s"), TEXT("key")},
        {"value 010", "[s]\r\nkey=010\r\n", TEXT("s"), TEXT("key")},
        {"value 0xFFFFFFFF", "[s]\r\nkey=0xFFFFFFFF\r\n", TEXT("s"), TEXT("key")},
        {"value 0x100000000", "[s]\r\nkey=0x100000000\r\n", TEXT("s"), TEXT("key")},
        {"value 99999999999999999999", "[s]\r\nkey=99999999999999999999\r\n", TEXT("s"), TEXT("key")},
        {"value -2147483648", "[s]\r\nkey=-2147483648\r\n", TEXT("s"), TEXT("key")},
        {"value -9 in single quotes", "[s]\r\nkey='-9'\r\n", TEXT("s"), TEXT("key")},
        {"value 0x1F in double quotes", "[s]\r\nkey=\"0x1F\"\r\n", TEXT("s"), TEXT("key")},
        {"value a lone double quote", "[s]\r\nkey=\"\r\n", TEXT("s"), TEXT("key")},
        {"a value of two double quotes", "[s]\r\nkey=\"\"\r\n", TEXT("s"), TEXT("key")},
        {"a value of blanks", "[s]\r\nkey=   \r\n", TEXT("s"), TEXT("key")},
        {"a value of 30 characters, 29 zeros then 1", "[s]\r\nkey=" + std::string(29, '0') + "1\r\n", TEXT("s"),
         TEXT("key")},
        {"tabs around the name and the value", "[s]\r\n\tkey\t=\t-7\t\r\n", TEXT("s"), TEXT("key")},
        {"a name without '='", "[s]\r\nkey\r\nkey=1\r\n", TEXT("s"), TEXT("key")},
    };
    for (size_t i = 0; i < std::size(reads); ++i) {
        const Read& read = reads[i];
        const std::string file = FileName("read-", i);
        // The file is laid down before the call and replaces any left by an earlier run, so the
        // result depends on this row's bytes alone.
        PutFile(file.c_str(), read.file);
        // The copies are made anew for each row, so a name trimmed by one call cannot reach the
        // next.
        std::vector<WCHAR> section = Writable(read.section);
        std::vector<WCHAR> key = Writable(read.key);
        // The path from InWork is a temporary that lives until the end of this statement, long
        // enough for the call. Its pointer must not be kept beyond that.
        const UINT value = GetPrivateProfileIntW(section.data(), key.data(), kDefault, InWork(file.c_str()).c_str());
        // The call returns an unsigned number. The cast brings the sign back, so a result of -7
        // prints as -7 and not as 4294967289.
        Print(std::string("GetPrivateProfileIntW: ") + read.row, Number(static_cast<INT>(value)));
    }

    // Each row gives the whole file before the call, and the output gives the whole file after it.
    // That shows what happens to spacing, letter case, line breaks and encoding around the change,
    // and not just the new value.
    const Write writes[] = {
        {"a file that does not exist yet", std::nullopt, TEXT("s"), TEXT("key"), TEXT("1")},
        {"an empty value in a new file", std::nullopt, TEXT("s"), TEXT("key"), TEXT("")},
        {"a new key in a section", "[s]\r\nkey=1\r\n", TEXT("s"), TEXT("other"), TEXT("2")},
        {"a new section", "[s]\r\nkey=1\r\n", TEXT("t"), TEXT("key"), TEXT("2")},
        {"over a value", "[s]\r\nkey=1\r\n", TEXT("s"), TEXT("key"), TEXT("22")},
        {"over a value with blanks around it", "[s]\r\nkey = 1 \r\n", TEXT("s"), TEXT("key"), TEXT("2")},
        {"names in another letter case", "[S]\r\nKEY=1\r\n", TEXT("s"), TEXT("key"), TEXT("2")},
        {"the section named '' in a new file", std::nullopt, TEXT(""), TEXT("key"), TEXT("1")},
        {"over a value in a UTF-16LE file with its mark", Utf16Le(WideText(TEXT("[s]\r\nkey=1\r\n"))), TEXT("s"),
         TEXT("key"), TEXT("2")},
        {"a new section in a UTF-16LE file with its mark", Utf16Le(WideText(TEXT("[s]\r\nkey=1\r\n"))), TEXT("t"),
         TEXT("key"), TEXT("3")},
        {"a new key in a file without a final line break", "[s]\r\nkey=1", TEXT("s"), TEXT("other"), TEXT("2")},
        {"no value: the key removed", "[s]\r\nkey=1\r\nother=2\r\n", TEXT("s"), TEXT("key"), nullptr},
        {"no value: the last key of its section removed", "[s]\r\nkey=1\r\n[t]\r\nkey=2\r\n", TEXT("s"),
         TEXT("key"), nullptr},
        {"no value: a missing key", "[s]\r\nother=2\r\n", TEXT("s"), TEXT("key"), nullptr},
    };
    for (size_t i = 0; i < std::size(writes); ++i) {
        const Write& write = writes[i];
        const std::string file = FileName("write-", i);
        // A row without starting bytes leaves no file here, so the call has to create one itself.
        PutFile(file.c_str(), write.before);
        std::vector<WCHAR> section = Writable(write.section);
        std::vector<WCHAR> key = Writable(write.key);
        // The value is passed as it is, not through Writable, which reads its argument and so
        // cannot take the null of the removal rows. The call is also a statement of its own,
        // because the file must be read after the write and C++ does not fix the order of the two
        // sides of a +.
        const BOOL written =
            WritePrivateProfileStringW(section.data(), key.data(), write.value, InWork(file.c_str()).c_str());
        // The file is read back whether or not the call reported success, so a change made by a
        // failing call would show. If no file came into being, the row ends in "no file".
        Print(std::string("WritePrivateProfileStringW: ") + write.row,
              Truth(written) + ", file " + FileText(file.c_str()));
    }
}
