// RegOpenKeyExW and RegQueryValueExW on HKEY_LOCAL_MACHINE\Software\QuarvineParity,
// whose values the harness sets as raw bytes: "Terminated" (UTF-16 "2.5"
// and its end), "Unterminated" ("1.2"), "Exact" (260 characters, 520 bytes,
// no end), "Longer" (261 characters), "Embedded" ("1.0", a zero, "x"), and
// a key "Nested" holding a subkey "Version" but no value of that name.
#include "tests/parity/probe/probe.h"

namespace {

const WCHAR kKey[] = TEXT("Software\\QuarvineParity");
const WCHAR kNestedKey[] = TEXT("Software\\QuarvineParity\\Nested");
// With units of two bytes this is 260 * 2 = 520, the exact size of the value "Exact". "Longer"
// needs 522 and does not fit.
const DWORD kRoom = MAX_PATH * sizeof(WCHAR);  // the module's buffer

struct OpenRow {
    const char* row;
    const WCHAR* key;
};

struct QueryRow {
    const char* row;
    const WCHAR* key;
    const WCHAR* name;
};

std::string Status(LSTATUS status)
{
    return "returns " + Number(status);
}

// Opens the key, reads one value and closes the key again. A key that does not open gives a text
// of its own, so that status is not mistaken for one from the query, and there is no handle to
// close on that path.
std::string Query(const QueryRow& row)
{
    HKEY key;
    LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, row.key, 0, KEY_QUERY_VALUE, &key);
    if (status != ERROR_SUCCESS)
        return "the key does not open: " + Status(status);
    BYTE data[kRoom];
    // A fill other than zero keeps bytes that the call did not write from looking like an end of
    // text.
    for (BYTE& byte : data)
        byte = 0xAB;
    // The size works both ways: it goes in as the room in bytes, and comes back as the bytes
    // stored or, if the room is too small, the bytes needed. It must be set before each query.
    DWORD size = kRoom;
    status = RegQueryValueExW(key, row.name, nullptr, nullptr, data, &size);
    // The key is closed before the status is looked at, so success and failure share one release.
    // The data and size are local and stay valid.
    RegCloseKey(key);
    std::string result = Status(status);
    // The size is printed just for the two results in which it has a meaning.
    if (status == ERROR_SUCCESS || status == ERROR_MORE_DATA)
        result += ", size " + Number(size);
    if (status == ERROR_SUCCESS) {
        // The length comes from the returned size, not from a search for a zero. "Embedded"
        // therefore shows as '1.0<NUL>x', and a value stored without an end shows no <NUL>.
        const WideText units = FromUtf16Le<WCHAR>(std::string(reinterpret_cast<const char*>(data), size));
        result += ", data " + Quoted(units.c_str(), units.size());
    }
    return result;
}

}  // namespace

void RegistryRows()
{
    const OpenRow opens[] = {
        {"a key", kKey},
        {"a key in another letter case", TEXT("software\\quarvineparity")},
        {"a missing key", TEXT("Software\\QuarvineParity\\Missing")},
    };
    for (const OpenRow& row : opens) {
        HKEY key;
        const LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, row.key, 0, KEY_QUERY_VALUE, &key);
        // A handle exists only after success; on failure the variable has no value to close.
        if (status == ERROR_SUCCESS)
            RegCloseKey(key);
        Print(std::string("RegOpenKeyExW: ") + row.row, Status(status));
    }

    const QueryRow queries[] = {
        {"a value with its end", kKey, TEXT("Terminated")},
        {"a value without an end", kKey, TEXT("Unterminated")},
        {"a value of exactly 520 bytes", kKey, TEXT("Exact")},
        {"a value longer than the buffer", kKey, TEXT("Longer")},
        {"a value with an embedded zero", kKey, TEXT("Embedded")},
        {"a name in another letter case", kKey, TEXT("TERMINATED")},
        {"a missing value", kKey, TEXT("Missing")},
        {"a subkey named like the value", kNestedKey, TEXT("Version")},
    };
    for (const QueryRow& row : queries)
        Print(std::string("RegQueryValueExW: ") + row.row, Query(row));

    HKEY key;
    // When the key does not open, both rows are still printed, so the output keeps the same number
    // of lines.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        Print("RegQueryValueExW: no data buffer", "the key does not open");
        Print("RegCloseKey: an open key", "the key does not open");
        return;
    }
    DWORD size = 0;
    // Without a data buffer the call reports just the size, so 0 is a fine starting value. For
    // "Exact" that is 520 bytes.
    const LSTATUS status = RegQueryValueExW(key, TEXT("Exact"), nullptr, nullptr, nullptr, &size);
    Print("RegQueryValueExW: no data buffer", Status(status) + ", size " + Number(size));
    // Here the close is itself the call under test, so its status is printed. The key must not be
    // used after this.
    Print("RegCloseKey: an open key", Status(RegCloseKey(key)));
}
