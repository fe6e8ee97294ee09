// The DLL loaded with LoadLibraryW, each failable import pointed at a
// wrapper that counts its calls and fails the planned one, with the error
// as its last error (or the status it returns), passing every other call on.
#include "tests/faults/sweep/swept_module.h"

#include <psapi.h>
#include <shlwapi.h>
#include <stdio.h>
#include <string.h>
#include <tlhelp32.h>

#include <map>

#include "tools/nsis-host/imports.h"
#include "tools/nsis-host/utf8.h"

namespace {

std::map<std::string, int> g_calls;
std::string g_failing;
DWORD g_error = 0;
int g_failingCall = 0;
std::vector<std::string> g_lines;
HANDLE g_caseTimer = nullptr;
std::string g_case;

DWORD Fails(const char* function)
{
    const int call = ++g_calls[function];
    if (g_failing != function || call != g_failingCall)
        return 0;
    SetLastError(g_error);
    return g_error;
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
    return RegOpenKeyExW(key, subKey, options, access, result);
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
// the folder above the installer's.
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
    cut.copy(path, size - 1);
    path[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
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

HMODULE WINAPI FailingLoadLibraryExW(LPCWSTR file, HANDLE reserved, DWORD flags)
{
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
    for (const Wrapper& wrapper : kWrappers)
        PointImport(module, wrapper.function, wrapper.replacement);
    return module;
}

void UnloadSweptModule(void* module)
{
    FreeLibrary(static_cast<HMODULE>(module));
}

HostCommand FindSweptCommand(void* module, const char* name)
{
    return reinterpret_cast<HostCommand>(reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name)));
}

void ResetCalls(const std::string&)
{
    g_calls.clear();
    g_failing.clear();
}

int CallsCounted(const char* function)
{
    return g_calls[function];
}

void FailCall(const char* function, DWORD error, int k)
{
    g_failing = function;
    g_error = error;
    g_failingCall = g_calls[function] + k;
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

std::vector<std::string> TakeDebugLines()
{
    std::vector<std::string> lines;
    lines.swap(g_lines);
    return lines;
}

std::vector<std::string> LoadedLibraries()
{
    std::vector<std::string> files;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return files;
    MODULEENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Module32FirstW(snapshot, &entry); more; more = Module32NextW(snapshot, &entry))
        files.push_back(Utf8(entry.szExePath));
    CloseHandle(snapshot);
    return files;
}

void UnloadLibrary(const std::string& file)
{
    const std::u16string wide = FromUtf8(file);
    while (HMODULE library = GetModuleHandleW(reinterpret_cast<LPCWSTR>(wide.c_str())))
        if (!FreeLibrary(library))
            break;
}

void SetAppData(const std::string& folder)
{
    SetEnvironmentVariableW(L"APPDATA", reinterpret_cast<LPCWSTR>(FromUtf8(folder).c_str()));
}

long long PrivateBytes()
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    return counters.PrivateUsage;
}

long Handles()
{
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return static_cast<long>(count);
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
