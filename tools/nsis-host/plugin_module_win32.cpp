#include "tools/nsis-host/plugin_module.h"

#include "tools/nsis-host/utf8.h"

#include <fcntl.h>
#include <io.h>
#include <shlwapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const wchar_t* Wide(const std::u16string& text)
{
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

// One UTF-8 line on standard error per text, as the stand-in's channel writes it.
void WINAPI WriteDebugLine(LPCWSTR text)
{
    const std::string line = ToUtf8(reinterpret_cast<const char16_t*>(text)) + '\n';
    DWORD written;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

FILETIME g_setLocalTime;

// Keeps the local time that QUARVINE_LOCAL_TIME names in seconds since
// 1970; false when it names none.
bool ReadSetLocalTime()
{
    const char* text = getenv("QUARVINE_LOCAL_TIME");
    if (!text || !*text)
        return false;
    const ULONGLONG secondsSince1601 = strtoll(text, nullptr, 10) + 11644473600LL;
    const ULONGLONG ticks = secondsSince1601 * 10000000ULL;
    g_setLocalTime.dwLowDateTime = static_cast<DWORD>(ticks);
    g_setLocalTime.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return true;
}

void WINAPI GiveSetLocalTime(LPSYSTEMTIME time)
{
    FileTimeToSystemTime(&g_setLocalTime, time);
}

// Points the module's import of the function called name at replacement.
void PointImport(HMODULE module, const char* name, const void* replacement)
{
    BYTE* base = reinterpret_cast<BYTE*>(module);
    const IMAGE_NT_HEADERS* headers =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress)
        return;
    for (const IMAGE_IMPORT_DESCRIPTOR* library =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name; ++library) {
        if (!library->OriginalFirstThunk)
            continue;
        const IMAGE_THUNK_DATA* entry = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
        IMAGE_THUNK_DATA* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
        for (; entry->u1.AddressOfData; ++entry, ++slot) {
            if (IMAGE_SNAP_BY_ORDINAL(entry->u1.Ordinal) ||
                strcmp(reinterpret_cast<const char*>(
                           reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + entry->u1.AddressOfData)->Name),
                       name) != 0)
                continue;
            DWORD protection;
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &protection);
            slot->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, protection, &protection);
        }
    }
}

// The module's lines leave the process as the exact UTF-16 it wrote: a
// debugger under Wine receives them converted to the ANSI code page. A run
// that needs a day of its own gives the module that day: Wine's
// GetLocalTime follows the machine's clock and time zone.
void CatchModuleCalls(HMODULE module)
{
    PointImport(module, "OutputDebugStringW", reinterpret_cast<const void*>(&WriteDebugLine));
    if (ReadSetLocalTime())
        PointImport(module, "GetLocalTime", reinterpret_cast<const void*>(&GiveSetLocalTime));
}

}  // namespace

void* LoadPluginModule(const std::string& path, std::string& error)
{
    HMODULE module = LoadLibraryW(Wide(FromUtf8(path)));
    if (!module)
        error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    else
        CatchModuleCalls(module);
    return module;
}

HostCommand FindPluginCommand(void* module, const std::string& name)
{
    return reinterpret_cast<HostCommand>(
        reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name.c_str())));
}

void UseBinaryOutput()
{
    _setmode(_fileno(stdout), _O_BINARY);
}

namespace {

LONG WINAPI ReportCrash(EXCEPTION_POINTERS* exception)
{
    char line[96];
    wsprintfA(line, "quarvine-host: unhandled exception 0x%08X at 0x%p\n",
              static_cast<unsigned>(exception->ExceptionRecord->ExceptionCode),
              exception->ExceptionRecord->ExceptionAddress);
    DWORD written;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, lstrlenA(line), &written, nullptr);
    ExitProcess(3);
}

}  // namespace

// Wine would otherwise start its own debugger on a crash.
void ReportCrashes()
{
    SetUnhandledExceptionFilter(ReportCrash);
}

void SetProcessVariable(const std::string& name, const std::string& value)
{
    SetEnvironmentVariableW(Wide(FromUtf8(name)), Wide(FromUtf8(value)));
}

std::string ReadMachineString(const std::string& key, const std::string& name)
{
    WCHAR value[1024] = {};
    DWORD size = sizeof value - sizeof(WCHAR);
    SHGetValueW(HKEY_LOCAL_MACHINE, Wide(FromUtf8(key)), Wide(FromUtf8(name)), nullptr, value, &size);
    return ToUtf8(reinterpret_cast<const char16_t*>(value));
}

void WriteMachineString(const std::string& key, const std::string& name, const std::string& value)
{
    const std::u16string text = FromUtf8(value);
    SHSetValueW(HKEY_LOCAL_MACHINE, Wide(FromUtf8(key)), Wide(FromUtf8(name)), REG_SZ, text.c_str(),
                static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}

void WriteMachineBytes(const std::string& key, const std::string& name, const std::string& bytes)
{
    SHSetValueW(HKEY_LOCAL_MACHINE, Wide(FromUtf8(key)), Wide(FromUtf8(name)), REG_BINARY, bytes.data(),
                static_cast<DWORD>(bytes.size()));
}

void DeleteMachineKey(const std::string& key)
{
    SHDeleteKeyW(HKEY_LOCAL_MACHINE, Wide(FromUtf8(key)));
}

std::string ToUtf8(const char16_t* text)
{
    const wchar_t* wide = reinterpret_cast<const wchar_t*>(text);
    int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(size > 0 ? size : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, &bytes[0], size, nullptr, nullptr);
    return std::string(bytes.c_str());
}

std::u16string FromUtf8(const std::string& text)
{
    int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::u16string wide(size > 0 ? size : 1, u'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, reinterpret_cast<wchar_t*>(&wide[0]), size);
    return std::u16string(wide.c_str());
}
