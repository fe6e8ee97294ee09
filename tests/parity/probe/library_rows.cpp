// LoadLibraryExW, GetProcAddress and GetModuleFileNameW, by full path: the
// module names no other. The harness runs the probe as bin\probe.exe in the
// work folder, with the upload library, which exports "StatisticsUpload",
// as bin\beside.dll and work\full.dll; work\folder.dll is a folder.
#include "tests/parity/probe/probe.h"

namespace {

struct LoadRow {
    const char* row;
    WideText name;
};

std::string Identity(HMODULE module)
{
    if (!module)
        return "null";
    if (GetProcAddress(module, "StatisticsUpload"))
        return "loaded, exports StatisticsUpload";
    if (GetProcAddress(module, "Init"))
        return "loaded, exports Init";
    return "loaded, exports neither";
}

// The full path's length stands as "L", so rows read the same in any work folder.
std::string Length(DWORD length, DWORD fullLength)
{
    return length == fullLength ? "L" : Number(length);
}

}  // namespace

void LibraryRows()
{
    const LoadRow loads[] = {
        {"a full path", InWork("full.dll")},
        {"a full path that names a folder", InWork("folder.dll")},
    };
    for (const LoadRow& row : loads)
        Print(std::string("LoadLibraryExW: ") + row.row, Identity(LoadLibraryExW(row.name.c_str(), nullptr, 0)));
    const LoadRow searchingTheLibrarysFolder[] = {
        {"a full path", InWork("full.dll")},
        {"a bare name beside the executable", Widened("beside.dll")},
    };
    for (const LoadRow& row : searchingTheLibrarysFolder) {
        const HMODULE module = LoadLibraryExW(row.name.c_str(), nullptr,
                                              LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
        Print(std::string("LoadLibraryExW from the library's folder and the system folder: ") + row.row,
              Identity(module) + (module ? "" : ", error " + Number(GetLastError())));
    }

    const HMODULE library = LoadLibraryExW(InWork("full.dll").c_str(), nullptr, 0);
    Print("GetProcAddress: a name the library does not export",
          library && GetProcAddress(library, "NoSuchEntry") ? "an address" : "null");

    WCHAR full[MAX_PATH];
    const DWORD fullLength = GetModuleFileNameW(nullptr, full, MAX_PATH);
    Print("GetModuleFileNameW: a buffer of MAX_PATH", "returns " + Length(fullLength, fullLength) + ", " + Quoted(full));
    const struct {
        const char* row;
        DWORD size;
    } sizes[] = {
        {"a buffer of the length and its end", fullLength + 1},
        {"a buffer of the length", fullLength},
        {"a buffer of 4", 4},
    };
    for (const auto& row : sizes) {
        WCHAR path[MAX_PATH];
        for (WCHAR& c : path)
            c = '#';
        const DWORD length = GetModuleFileNameW(nullptr, path, row.size);
        path[row.size < MAX_PATH ? row.size : MAX_PATH - 1] = 0;
        Print(std::string("GetModuleFileNameW: ") + row.row,
              "returns " + Length(length, fullLength) + ", " + Quoted(path));
    }
}
