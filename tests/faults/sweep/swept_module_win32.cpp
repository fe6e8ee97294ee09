// The DLL loaded with LoadLibraryW, each failable import pointed at a
// wrapper that counts its calls and fails the planned one, with the error
// as its last error (or the status it returns), passing every other call on.
#include "tests/faults/sweep/swept_module.h"

#include <limits.h>
#include <shlwapi.h>
#include <stdio.h>
#include <string.h>

#include <map>

#include "tools/nsis-host/imports.h"
#include "tools/nsis-host/utf8.h"

namespace {

// The calls from..to of function fail with error.
struct Failure {
    std::string function;
    DWORD error;
    int from;
    int to;
};

std::map<std::string, int> g_calls;
std::map<std::string, std::vector<std::string>> g_keys;  // each call's, where it names one
Failure g_failures[2];
void (*g_writeFirst)() = nullptr;  // runs once, as the first planned failure comes
bool g_watchingFrees = false;
std::vector<std::string> g_lines;
std::vector<std::string> g_callFaults;
long g_openKeys = 0;
HANDLE g_caseTimer = nullptr;
std::string g_case;

DWORD Fails(const char* function)
{
    const int call = ++g_calls[function];
    for (const Failure& failure : g_failures)
        if (failure.function == function && call >= failure.from && call <= failure.to) {
            void (*writer)() = g_writeFirst;
            if (writer && &failure == &g_failures[0]) {
                g_writeFirst = nullptr;
                writer();
            }
            SetLastError(failure.error);
            return failure.error;
        }
    return 0;
}

std::string Utf8(LPCWSTR text)
{
    return ToUtf8(reinterpret_cast<const char16_t*>(text));
}

void WINAPI CatchLine(LPCWSTR text)
{
    g_lines.push_back(Utf8(text));
}

HGLOBAL WINAPI FailingGlobalAlloc(UINT flags, SIZE_T bytes)
{
    return Fails("GlobalAlloc") ? nullptr : GlobalAlloc(flags, bytes);
}

DWORD WINAPI FailingExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size)
{
    return Fails("ExpandEnvironmentStringsW") ? 0 : ExpandEnvironmentStringsW(source, destination, size);
}

DWORD WINAPI FailingGetFileAttributesW(LPCWSTR path)
{
    return Fails("GetFileAttributesW") ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path);
}

BOOL WINAPI FailingCreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes)
{
    return Fails("CreateDirectoryW") ? FALSE : CreateDirectoryW(path, attributes);
}

UINT WINAPI FailingGetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR file)
{
    std::vector<std::string>& keys = g_keys["GetPrivateProfileIntW"];
    keys.resize(g_calls["GetPrivateProfileIntW"]);
    keys.push_back(key ? Utf8(key) : "");
    return Fails("GetPrivateProfileIntW") ? defaultValue : GetPrivateProfileIntW(section, key, defaultValue, file);
}

BOOL WINAPI FailingWritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file)
{
    return Fails("WritePrivateProfileStringW") ? FALSE : WritePrivateProfileStringW(section, key, value, file);
}

LSTATUS WINAPI FailingRegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result)
{
    if (const DWORD error = Fails("RegOpenKeyExW"))
        return static_cast<LSTATUS>(error);
    const LSTATUS status = RegOpenKeyExW(key, subKey, options, access, result);
    g_openKeys += status == ERROR_SUCCESS;
    return status;
}

LSTATUS WINAPI CountingRegCloseKey(HKEY key)
{
    const LSTATUS status = RegCloseKey(key);
    g_openKeys -= status == ERROR_SUCCESS;
    return status;
}

LSTATUS WINAPI FailingRegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                       LPDWORD size)
{
    if (const DWORD error = Fails("RegQueryValueExW")) {
        // A value grown past the buffer: what the buffer holds is not settled.
        if (error == ERROR_MORE_DATA && data && size) {
            memset(data, 'X', *size);
            *size += 2;
        }
        return static_cast<LSTATUS>(error);
    }
    return RegQueryValueExW(key, name, reserved, type, data, size);
}

// Cut, the path of an installer in a folder too deep for the buffer names
// the folder above the installer's, and Windows XP leaves it unterminated.
DWORD WINAPI FailingGetModuleFileNameW(HMODULE module, LPWSTR path, DWORD size)
{
    const DWORD error = Fails("GetModuleFileNameW");
    if (!error)
        return GetModuleFileNameW(module, path, size);
    if (error != ERROR_INSUFFICIENT_BUFFER || size == 0)
        return 0;
    WCHAR real[MAX_PATH] = {};
    GetModuleFileNameW(module, real, MAX_PATH);
    PathRemoveFileSpecW(real);
    PathRemoveFileSpecW(real);
    std::wstring cut = std::wstring(real) + L"\\" + std::wstring(size, L'x');
    cut.copy(path, size);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

// At the process's end no thread may hold the heap's lock any more: a
// GlobalFree then is a fault, told at once, as nothing runs after it.
// The program's own objects are gone by then: only the flag is read.
HGLOBAL WINAPI WatchedGlobalFree(HGLOBAL memory)
{
    if (g_watchingFrees) {
        const char line[] = "freed at the process's end\n";
        DWORD written;
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, sizeof line - 1, &written, nullptr);
    }
    return GlobalFree(memory);
}

BOOL WINAPI FailingPathAppendW(LPWSTR path, LPCWSTR more)
{
    if (Fails("PathAppendW")) {
        path[0] = 0;
        return FALSE;
    }
    return PathAppendW(path, more);
}

BOOL WINAPI FailingPathRemoveFileSpecW(LPWSTR path)
{
    return Fails("PathRemoveFileSpecW") ? FALSE : PathRemoveFileSpecW(path);
}

// A library loaded with the default search takes its own DLLs from the
// installer's or the current folder, where anyone may have put one.
HMODULE WINAPI FailingLoadLibraryExW(LPCWSTR file, HANDLE reserved, DWORD flags)
{
    if (!(flags & (LOAD_WITH_ALTERED_SEARCH_PATH | LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR)))
        g_callFaults.push_back("LoadLibraryExW with the default search for " + Utf8(file));
    return Fails("LoadLibraryExW") ? nullptr : LoadLibraryExW(file, reserved, flags);
}

FARPROC WINAPI FailingGetProcAddress(HMODULE module, LPCSTR name)
{
    return Fails("GetProcAddress") ? nullptr : GetProcAddress(module, name);
}

struct Wrapper {
    const char* function;
    const void* replacement;
};

#define WRAPPER(name) {#name, reinterpret_cast<const void*>(&Failing##name)}
const Wrapper kWrappers[] = {
    WRAPPER(GlobalAlloc),           WRAPPER(ExpandEnvironmentStringsW), WRAPPER(GetFileAttributesW),
    WRAPPER(CreateDirectoryW),      WRAPPER(GetPrivateProfileIntW),     WRAPPER(WritePrivateProfileStringW),
    WRAPPER(RegOpenKeyExW),         WRAPPER(RegQueryValueExW),          WRAPPER(GetModuleFileNameW),
    WRAPPER(PathAppendW),           WRAPPER(PathRemoveFileSpecW),       WRAPPER(LoadLibraryExW),
    WRAPPER(GetProcAddress),
};
#undef WRAPPER

VOID CALLBACK CaseTimedOut(PVOID, BOOLEAN)
{
    printf("hung %s: no end within its bound\n", g_case.c_str());
    fflush(stdout);
    ExitProcess(4);
}

LONG WINAPI ReportCrash(EXCEPTION_POINTERS* exception)
{
    printf("crashed %s: exception 0x%08lX\n", g_case.c_str(), exception->ExceptionRecord->ExceptionCode);
    fflush(stdout);
    ExitProcess(3);
}

}  // namespace

void* LoadSweptModule(const std::string& path)
{
    SetUnhandledExceptionFilter(ReportCrash);
    HMODULE module = LoadLibraryW(reinterpret_cast<LPCWSTR>(FromUtf8(path).c_str()));
    if (!module)
        return nullptr;
    CatchModuleCalls(module, CatchLine);
    PointImport(module, "RegCloseKey", reinterpret_cast<const void*>(&CountingRegCloseKey));
    PointImport(module, "GlobalFree", reinterpret_cast<const void*>(&WatchedGlobalFree));
    for (const Wrapper& wrapper : kWrappers)
        PointImport(module, wrapper.function, wrapper.replacement);
    return module;
}

void UnloadSweptModule(void* module)
{
    FreeLibrary(static_cast<HMODULE>(module));
}

void ResetCalls(const std::string&)
{
    g_calls.clear();
    g_keys.clear();
    for (Failure& failure : g_failures)
        failure = Failure();
    g_writeFirst = nullptr;
}

int CallsCounted(const char* function)
{
    return g_calls[function];
}

std::string KeyOfCall(const char* function, int call)
{
    const std::vector<std::string>& keys = g_keys[function];
    return call >= 1 && call <= static_cast<int>(keys.size()) ? keys[call - 1] : "";
}

namespace {

void PlanFailure(Failure& failure, const char* function, DWORD error, int k, int count)
{
    const int from = g_calls[function] + k;
    failure = {function, error, from, count > INT_MAX - from ? INT_MAX : from + count - 1};
}

}  // namespace

void FailCall(const char* function, DWORD error, int k, int count)
{
    PlanFailure(g_failures[0], function, error, k, count);
    g_failures[1] = Failure();
    g_writeFirst = nullptr;
}

void AlsoFailCall(const char* function, DWORD error, int k, int count)
{
    PlanFailure(g_failures[1], function, error, k, count);
}

void WriteAtTheFailure(void (*write)())
{
    g_writeFirst = write;
}

std::vector<std::string> UnplannedImports(void* module)
{
    std::vector<std::string> unplanned;
    ForEachImport(static_cast<HMODULE>(module), [&](const char* name, ULONG_PTR*) {
        bool planned = FindPlannedCall(name) != nullptr;
        for (int i = 0; i < kCallsThatCannotFailSize; ++i)
            planned = planned || strcmp(kCallsThatCannotFail[i], name) == 0;
        if (!planned)
            unplanned.push_back(name);
    });
    return unplanned;
}

std::vector<std::string> TakeCallFaults()
{
    std::vector<std::string> faults;
    faults.swap(g_callFaults);
    return faults;
}

std::vector<std::string> TakeDebugLines()
{
    std::vector<std::string> lines;
    lines.swap(g_lines);
    return lines;
}

bool UnloadLibrary(const std::string& file)
{
    const std::u16string wide = FromUtf8(file);
    bool loaded = false;
    while (HMODULE library = GetModuleHandleW(reinterpret_cast<LPCWSTR>(wide.c_str()))) {
        loaded = true;
        if (!FreeLibrary(library))
            break;
    }
    return loaded;
}

namespace {

// One listing a folder: under Wine each look at a single file costs as
// much as a whole folder's listing.
void AddFiles(const std::wstring& folder, const std::string& relative,
              std::map<std::string, unsigned long long>& files)
{
    WIN32_FIND_DATAW found;
    HANDLE listing = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                      nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (listing == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const std::string path = relative + Utf8(name.c_str());
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            AddFiles(folder + L"\\" + name, path + "/", files);
        else
            files[path] = static_cast<unsigned long long>(found.nFileSizeHigh) << 32 | found.nFileSizeLow;
    } while (FindNextFileW(listing, &found));
    FindClose(listing);
}

}  // namespace

std::map<std::string, unsigned long long> FilesUnder(const std::string& folder)
{
    std::map<std::string, unsigned long long> files;
    AddFiles(reinterpret_cast<const wchar_t*>(FromUtf8(folder).c_str()), "", files);
    return files;
}

void SetAppData(const std::string& folder)
{
    SetEnvironmentVariableW(L"APPDATA", reinterpret_cast<LPCWSTR>(FromUtf8(folder).c_str()));
}

void WatchFreesAtProcessEnd()
{
    fflush(stdout);
    g_watchingFrees = true;
}

// The bytes in use in every heap of the process, where GlobalAlloc and the
// C runtime take theirs: exact where the process's private memory moves by
// whole pages (and Wine does not count it).
long long PrivateBytes()
{
    HANDLE heaps[64];
    const DWORD count = GetProcessHeaps(64, heaps);
    long long bytes = 0;
    for (DWORD i = 0; i < count && i < 64; ++i) {
        HeapLock(heaps[i]);
        PROCESS_HEAP_ENTRY entry = {};
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                bytes += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    return bytes;
}

// Where Windows does not count the process's handles (Wine does not), the
// keys the module holds open stand in: the only handles it opens itself.
long Handles()
{
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count)
        return static_cast<long>(count);
    return g_openKeys;
}

void StartCase(int seconds, const std::string& name)
{
    g_case = name;
    CreateTimerQueueTimer(&g_caseTimer, nullptr, CaseTimedOut, nullptr, seconds * 1000, 0, WT_EXECUTEONLYONCE);
}

void EndCase()
{
    if (g_caseTimer)
        DeleteTimerQueueTimer(nullptr, g_caseTimer, INVALID_HANDLE_VALUE);
    g_caseTimer = nullptr;
}
