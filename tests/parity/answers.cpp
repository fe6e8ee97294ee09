#include "tests/parity/answers.h"

// The documentation gives a number read from a profile only as "the
// integer equivalent of the string"; Wine, the reference where it is
// silent, reads it as RtlUnicodeStringToInteger does with base 0 ("0x"
// hexadecimal, "0o" octal, "0b" binary, decimal otherwise, after blanks and
// one sign, up to the first other character, wrapping at 32 bits) from the
// value's first 29 characters, and gives the default (99 here) for an empty
// value. A write creates a file in ANSI with CRLF and keeps a UTF-16LE file
// UTF-16LE ("If the file was created using Unicode characters, the function
// writes Unicode characters to the file. Otherwise, the function writes ANSI
// characters.", WritePrivateProfileStringW).
const std::vector<Answer> kProfileAnswers = {
    {"GetPrivateProfileIntW: value 0x10", "16", nullptr},
    {"GetPrivateProfileIntW: value ' 42'", "42", nullptr},
    {"GetPrivateProfileIntW: value +5", "5", nullptr},
    {"GetPrivateProfileIntW: value -7", "-7", nullptr},
    {"GetPrivateProfileIntW: value 42abc", "42", nullptr},
    {"GetPrivateProfileIntW: value 007", "7", nullptr},
    {"GetPrivateProfileIntW: value abc", "0", nullptr},
    {"GetPrivateProfileIntW: value 4294967297", "1", nullptr},
    {"GetPrivateProfileIntW: value in double quotes", "9", nullptr},
    {"GetPrivateProfileIntW: an empty value", "99", nullptr},
    {"GetPrivateProfileIntW: a value of 32 characters, 27 zeros then 12345", "12", nullptr},
    {"GetPrivateProfileIntW: blanks around the name and the value", "5", nullptr},
    {"GetPrivateProfileIntW: names in another letter case", "3", nullptr},
    {"GetPrivateProfileIntW: a missing key", "99", nullptr},
    {"GetPrivateProfileIntW: a missing section", "99", nullptr},
    {"GetPrivateProfileIntW: a missing file", "99", nullptr},
    // Windows finds the section named "" at "[]" where there is one; Wine
    // takes the lines before the first header (its test of this is todo_wine).
    {"GetPrivateProfileIntW: the section named '', after keys outside any section", "2", "1"},
    {"GetPrivateProfileIntW: a UTF-16LE file with its mark", "7", nullptr},
    {"GetPrivateProfileIntW: a file without a final line break", "8", nullptr},
    {"GetPrivateProfileIntW: value '1 2'", "1", nullptr},
    {"GetPrivateProfileIntW: value -", "0", nullptr},
    {"GetPrivateProfileIntW: value '- 5'", "0", nullptr},
    {"GetPrivateProfileIntW: value +-5", "0", nullptr},
    {"GetPrivateProfileIntW: value -0x10", "-16", nullptr},
    {"GetPrivateProfileIntW: value 0X10", "0", nullptr},
    {"GetPrivateProfileIntW: value 0x", "0", nullptr},
    {"GetPrivateProfileIntW: value 0xg", "0", nullptr},
    {"GetPrivateProfileIntW: value 0o17", "15", nullptr},
    {"GetPrivateProfileIntW: value 0o8", "0", nullptr},
    {"GetPrivateProfileIntW: value 0b101", "5", nullptr},
    {"GetPrivateProfileIntW: value 010", "10", nullptr},
    {"GetPrivateProfileIntW: value 0xFFFFFFFF", "-1", nullptr},
    {"GetPrivateProfileIntW: value 0x100000000", "0", nullptr},
    {"GetPrivateProfileIntW: value 99999999999999999999", "1661992959", nullptr},
    {"GetPrivateProfileIntW: value -2147483648", "-2147483648", nullptr},
    {"GetPrivateProfileIntW: value -9 in single quotes", "-9", nullptr},
    {"GetPrivateProfileIntW: value 0x1F in double quotes", "31", nullptr},
    {"GetPrivateProfileIntW: value a lone double quote", "0", nullptr},
    {"GetPrivateProfileIntW: a value of two double quotes", "99", nullptr},
    {"GetPrivateProfileIntW: a value of blanks", "99", nullptr},
    {"GetPrivateProfileIntW: a value of 30 characters, 29 zeros then 1", "0", nullptr},
    {"GetPrivateProfileIntW: tabs around the name and the value", "-7", nullptr},
    {"GetPrivateProfileIntW: a name without '='", "99", nullptr},

    {"WritePrivateProfileStringW: a file that does not exist yet", "TRUE, file '[s]<CR><LF>key=1<CR><LF>'", nullptr},
    {"WritePrivateProfileStringW: an empty value in a new file", "TRUE, file '[s]<CR><LF>key=<CR><LF>'", nullptr},
    {"WritePrivateProfileStringW: a new key in a section", "TRUE, file '[s]<CR><LF>key=1<CR><LF>other=2<CR><LF>'",
     nullptr},
    {"WritePrivateProfileStringW: a new section", "TRUE, file '[s]<CR><LF>key=1<CR><LF>[t]<CR><LF>key=2<CR><LF>'",
     nullptr},
    {"WritePrivateProfileStringW: over a value", "TRUE, file '[s]<CR><LF>key=22<CR><LF>'", nullptr},
    // The documentation is silent; Wine writes the line anew as key=value.
    {"WritePrivateProfileStringW: over a value with blanks around it", "TRUE, file '[s]<CR><LF>key=2<CR><LF>'",
     nullptr},
    {"WritePrivateProfileStringW: names in another letter case", "TRUE, file '[S]<CR><LF>KEY=2<CR><LF>'", nullptr},
    // The section named "" is the lines before the first header: its key is
    // written there, with no header of its own.
    {"WritePrivateProfileStringW: the section named '' in a new file", "TRUE, file 'key=1<CR><LF>'", nullptr},
    {"WritePrivateProfileStringW: over a value in a UTF-16LE file with its mark",
     "TRUE, file utf-16le '[s]<CR><LF>key=2<CR><LF>'", nullptr},
    {"WritePrivateProfileStringW: a new section in a UTF-16LE file with its mark",
     "TRUE, file utf-16le '[s]<CR><LF>key=1<CR><LF>[t]<CR><LF>key=3<CR><LF>'", nullptr},
    {"WritePrivateProfileStringW: a new key in a file without a final line break",
     "TRUE, file '[s]<CR><LF>key=1<CR><LF>other=2<CR><LF>'", nullptr},
    // "If this parameter is NULL, the key pointed to by the lpKeyName
    // parameter is deleted."
    {"WritePrivateProfileStringW: no value: the key removed", "TRUE, file '[s]<CR><LF>other=2<CR><LF>'", nullptr},
    {"WritePrivateProfileStringW: no value: the last key of its section removed",
     "TRUE, file '[s]<CR><LF>[t]<CR><LF>key=2<CR><LF>'", nullptr},
    {"WritePrivateProfileStringW: no value: a missing key", "TRUE, file '[s]<CR><LF>other=2<CR><LF>'", nullptr},
};

// PARITY_WORD=word. The result counts the terminator ("If the function
// succeeds, the return value is the number of TCHARs stored in the
// destination buffer, including the terminating null character. If the
// destination buffer is too small to hold the expanded string, the return
// value is the required buffer size, in characters."). The rest, which the
// documentation leaves open, as Wine's conformance tests show Windows
// doing: an undefined name stays as written and the scan goes on after its
// closing '%'; in a buffer too small, plain text goes in up to size - 1
// characters without an end, and a value goes in whole with an end, or not
// at all and the end goes where it would have started.
const std::vector<Answer> kEnvironmentAnswers = {
    {"ExpandEnvironmentStringsW: a defined name", "returns 5, 'word'", nullptr},
    {"ExpandEnvironmentStringsW: a name in another letter case", "returns 5, 'word'", nullptr},
    {"ExpandEnvironmentStringsW: an undefined name", "returns 19, '%PARITY_UNDEFINED%'", nullptr},
    {"ExpandEnvironmentStringsW: an undefined name whose closing % could open a defined one",
     "returns 31, '%PARITY_UNDEFINED%PARITY_WORD%'", nullptr},
    {"ExpandEnvironmentStringsW: a lone % at the end", "returns 5, '100%'", nullptr},
    {"ExpandEnvironmentStringsW: a lone %", "returns 2, '%'", nullptr},
    {"ExpandEnvironmentStringsW: %%", "returns 3, '%%'", nullptr},
    {"ExpandEnvironmentStringsW: an empty text", "returns 1, ''", nullptr},
    {"ExpandEnvironmentStringsW: no destination", "returns 10", nullptr},
    {"ExpandEnvironmentStringsW: a size that fits exactly", "returns 10, 'word tail'", nullptr},
    // Wine 8 ends the text in a buffer too small, where Windows leaves it open.
    {"ExpandEnvironmentStringsW: a size one short", "returns 10, 'word taiijklmnopqrstuvwxyz'",
     "returns 10, 'word tai'"},
    {"ExpandEnvironmentStringsW: a size that fits the value and its end", "returns 10, 'word'", nullptr},
    // Wine 8 puts in what fits of the value, where Windows puts in none of it.
    {"ExpandEnvironmentStringsW: a size that does not fit the value", "returns 10, ''", "returns 10, 'wor'"},
    {"ExpandEnvironmentStringsW: a size too small for an undefined name",
     "returns 19, '%PARefghijklmnopqrstuvwxyz'", "returns 19, '%PAR'"},
};

// Win32 paths lose the trailing dots of their last name; a file's name
// with a trailing backslash names nothing. CreateDirectoryW makes the last
// folder only ("ERROR_PATH_NOT_FOUND: One or more intermediate directories
// do not exist").
const std::vector<Answer> kFileAnswers = {
    {"GetFileAttributesW: a folder", "a folder", nullptr},
    {"GetFileAttributesW: a folder with a trailing backslash", "a folder", nullptr},
    {"GetFileAttributesW: a folder with a trailing dot", "a folder", nullptr},
    {"GetFileAttributesW: a file", "not a folder", nullptr},
    {"GetFileAttributesW: a file with a trailing backslash", "INVALID_FILE_ATTRIBUTES", nullptr},
    {"GetFileAttributesW: a path through ..", "not a folder", nullptr},
    {"GetFileAttributesW: a relative path", "a folder", nullptr},
    {"GetFileAttributesW: a missing name", "INVALID_FILE_ATTRIBUTES", nullptr},
    {"GetFileAttributesW: a name in a missing folder", "INVALID_FILE_ATTRIBUTES", nullptr},
    {"GetFileAttributesW: an empty text", "INVALID_FILE_ATTRIBUTES", nullptr},
    {"CreateDirectoryW: a new folder", "TRUE, then a folder", nullptr},
    {"CreateDirectoryW: a new folder with a trailing backslash", "TRUE, then a folder", nullptr},
    {"CreateDirectoryW: a new folder by a relative path", "TRUE, then a folder", nullptr},
    {"CreateDirectoryW: a folder that exists", "FALSE, then a folder", nullptr},
    {"CreateDirectoryW: a file in the way", "FALSE, then not a folder", nullptr},
    {"CreateDirectoryW: a missing parent", "FALSE, then INVALID_FILE_ATTRIBUTES", nullptr},
    {"CreateDirectoryW: a file as the parent", "FALSE, then INVALID_FILE_ATTRIBUTES", nullptr},
};

// Names match regardless of letter case; data comes back as stored, with
// no end added; "If the buffer specified by lpData parameter is not large
// enough to hold the data, the function returns ERROR_MORE_DATA and stores
// the required buffer size in the variable pointed to by lpcbData" (the
// data is then undefined, and not shown); "If lpData is NULL, and lpcbData
// is non-NULL, the function returns ERROR_SUCCESS and stores the size of
// the data" (RegQueryValueExW).
const std::vector<Answer> kRegistryAnswers = {
    {"RegOpenKeyExW: a key", "returns 0", nullptr},
    {"RegOpenKeyExW: a key in another letter case", "returns 0", nullptr},
    {"RegOpenKeyExW: a missing key", "returns 2", nullptr},
    {"RegQueryValueExW: a value with its end", "returns 0, size 8, data '2.5<NUL>'", nullptr},
    {"RegQueryValueExW: a value without an end", "returns 0, size 6, data '1.2'", nullptr},
    {"RegQueryValueExW: a value of exactly 520 bytes",
     "returns 0, size 520, data '"
     "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
     "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
     "012345678901234567890123456789012345678901234567890123456789'",
     nullptr},
    {"RegQueryValueExW: a value longer than the buffer", "returns 234, size 522", nullptr},
    {"RegQueryValueExW: a value with an embedded zero", "returns 0, size 10, data '1.0<NUL>x'", nullptr},
    {"RegQueryValueExW: a name in another letter case", "returns 0, size 8, data '2.5<NUL>'", nullptr},
    {"RegQueryValueExW: a missing value", "returns 2", nullptr},
    {"RegQueryValueExW: a subkey named like the value", "returns 2", nullptr},
    {"RegQueryValueExW: no data buffer", "returns 0, size 520", nullptr},
    {"RegCloseKey: an open key", "returns 0", nullptr},
};

// With LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR "the lpFileName parameter must
// specify a fully qualified path". A buffer too small gets "the string
// truncated to nSize characters including the terminating null character,
// the function returns nSize" (GetModuleFileNameW); L is the full path's
// length.
const std::vector<Answer> kLibraryAnswers = {
    {"LoadLibraryExW: a full path", "loaded, exports StatisticsUpload", nullptr},
    {"LoadLibraryExW: a full path that names a folder", "null", nullptr},
    {"LoadLibraryExW from the library's folder and the system folder: a full path",
     "loaded, exports StatisticsUpload", nullptr},
    {"LoadLibraryExW from the library's folder and the system folder: a bare name beside the executable",
     "null, error 87", nullptr},
    {"GetProcAddress: a name the library does not export", "null", nullptr},
    {"GetModuleFileNameW: a buffer of MAX_PATH", R"(returns L, '{work}\bin\probe.exe')", nullptr},
    {"GetModuleFileNameW: a buffer of the length and its end", R"(returns L, '{work}\bin\probe.exe')", nullptr},
    // Wine 8 fills a buffer too small to its end without a terminator, as
    // Windows XP did; since Vista the last character is the terminator.
    {"GetModuleFileNameW: a buffer of the length", R"(returns L, '{work}\bin\probe.ex')",
     R"(returns L, '{work}\bin\probe.exe')"},
    {"GetModuleFileNameW: a buffer of 4", R"(returns 4, 'Z:\')", R"(returns 4, 'Z:\t')"},
};

// PathAppendW: "The path supplied in pszPath cannot begin with "..\" or
// ".\" to produce a relative path string. If present, those periods are
// stripped from the output string. For example, appending "path3" to
// "..\path1\path2" results in an output of "\path1\path2\path3""; ".." never
// climbs above a drive root or a UNC share; a result that does not fit
// MAX_PATH fails and empties the path. PathRemoveFileSpecW "Returns nonzero
// if something was removed"; a root keeps its backslash. wsprintfW writes
// at most 1024 characters with the end.
// WideCharToMultiByte to UTF-8 with a length of -1 counts the terminator,
// gives the size needed for a size of 0 and 0 for a buffer too small
// ("ERROR_INSUFFICIENT_BUFFER"), and since Vista puts U+FFFD for an
// unpaired surrogate.
const std::vector<Answer> kPathAndStringAnswers = {
    {"PathAppendW: a name", R"(TRUE, 'C:\one\two')", nullptr},
    {"PathAppendW: a path ending in a backslash", R"(TRUE, 'C:\one\two')", nullptr},
    {"PathAppendW: a name after a backslash", R"(TRUE, 'C:\one\two')", nullptr},
    {"PathAppendW: a name after .\\", R"(TRUE, 'C:\one\two')", nullptr},
    // Wine 8 keeps the leading "..\", which the documentation says is stripped.
    {"PathAppendW: a path that begins with ..\\", R"(TRUE, '\path1\path2\path3')",
     R"(TRUE, '..\path1\path2\path3')"},
    {"PathAppendW: ..\\ up one folder", R"(TRUE, 'C:\one\three')", nullptr},
    {"PathAppendW: ..\\..\\ past the drive root", R"(TRUE, 'C:\two')", nullptr},
    {"PathAppendW: a drive root", R"(TRUE, 'C:\two')", nullptr},
    {"PathAppendW: a drive without a backslash", R"(TRUE, 'C:\two')", nullptr},
    {"PathAppendW: a UNC root", R"(TRUE, '\\server\share\two')", nullptr},
    {"PathAppendW: ..\\ below a UNC root", R"(TRUE, '\\server\share\two')", nullptr},
    {"PathAppendW: an empty text to a path", R"(TRUE, 'C:\one')", nullptr},
    {"PathAppendW: a name to an empty text", "TRUE, 'two'", nullptr},
    {"PathAppendW: an empty text to an empty text", R"(TRUE, '\')", nullptr},
    {"PathAppendW: a result longer than MAX_PATH", "FALSE, ''", nullptr},
    {"PathRemoveFileSpecW: a file in a folder", R"(TRUE, 'C:\dir')", nullptr},
    {"PathRemoveFileSpecW: a file at the drive root", R"(TRUE, 'C:\')", nullptr},
    {"PathRemoveFileSpecW: a drive root", R"(FALSE, 'C:\')", nullptr},
    {"PathRemoveFileSpecW: a drive without a backslash", "FALSE, 'C:'", nullptr},
    {"PathRemoveFileSpecW: a folder with a trailing backslash", R"(TRUE, 'C:\dir')", nullptr},
    {"PathRemoveFileSpecW: a path through ..", R"(TRUE, 'C:\dir\..')", nullptr},
    {"PathRemoveFileSpecW: a file on a UNC share", R"(TRUE, '\\server\share')", nullptr},
    {"PathRemoveFileSpecW: a UNC root", R"(TRUE, '\\server')", nullptr},
    {"PathRemoveFileSpecW: a name at the root of the current drive", R"(TRUE, '\')", nullptr},
    {"PathRemoveFileSpecW: a bare name", "TRUE, ''", nullptr},
    {"PathRemoveFileSpecW: an empty text", "FALSE, ''", nullptr},
    {"lstrlenW: a text", "returns 3", nullptr},
    {"lstrlenW: null", "returns 0", nullptr},
    {"lstrcpyW: a text", "returns the buffer, 'abc'", nullptr},
    {"lstrcpynW: a length that cuts the text", "returns the buffer, 'he<NUL>xxxxx'", nullptr},
    {"lstrcpynW: a length that fits the text and its end", "returns the buffer, 'hello<NUL>xx'", nullptr},
    {"lstrcpynW: a length beyond the text", "returns the buffer, 'hello<NUL>xx'", nullptr},
    {"lstrcpynW: a length of 1", "returns the buffer, '<NUL>xxxxxxx'", nullptr},
    {"lstrcpynW: a length of 0", "returns the buffer, 'xxxxxxxx'", nullptr},
    {"wsprintfW: %d of 0", "returns 1, '0'", nullptr},
    {"wsprintfW: %d of -123", "returns 4, '-123'", nullptr},
    {"wsprintfW: %d of the smallest int", "returns 11, '-2147483648'", nullptr},
    {"wsprintfW: %d of the largest int", "returns 10, '2147483647'", nullptr},
    {"wsprintfW: a date as %04d-%02d-%02d", "returns 10, '2026-03-07'", nullptr},
    // Wine 8 counts the cut output's terminator in its result.
    {"wsprintfW: an output of 2000 characters", "returns 1023, 1023 characters kept",
     "returns 1024, 1023 characters kept"},
    {"WideCharToMultiByte: the size of a text outside ASCII", "returns 8", nullptr},
    {"WideCharToMultiByte: a text outside ASCII", "returns 8, 61 F0 9F 99 82 C3 A9 00", nullptr},
    {"WideCharToMultiByte: a buffer too small", "returns 0", nullptr},
    {"WideCharToMultiByte: a lone surrogate", "returns 5, EF BF BD 78 00", nullptr},
};

// "If the function succeeds, the return value is NULL" (GlobalFree); GPTR
// zeroes the block. GetLocalTime fills a SYSTEMTIME:
// wYear 1601 to 30827, wMonth 1 to 12 (1 is January), wDayOfWeek 0 to 6 (0
// is Sunday), wDay 1 to 31, wHour 0 to 23, wMinute and wSecond 0 to 59,
// wMilliseconds 0 to 999.
const std::vector<Answer> kMemoryAndClockAnswers = {
    {"GlobalAlloc: GPTR", "a block of zero bytes", nullptr},
    {"GlobalFree: a GPTR block", "returns null", nullptr},
    {"GlobalAlloc: GMEM_FIXED", "a block that takes a write", nullptr},
    {"GlobalFree: a GMEM_FIXED block", "returns null", nullptr},
    {"GetLocalTime: the date", "a year after 2020, a month 1 to 12, a day of that month", nullptr},
    {"GetLocalTime: the weekday", "the weekday of its date", nullptr},
    {"GetLocalTime: the time of day", "hours 0 to 23, minutes and seconds 0 to 59, milliseconds 0 to 999", nullptr},
};
