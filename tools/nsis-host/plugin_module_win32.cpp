/*
 * Does the host's module, output, environment and registry work through the Windows API. Texts for
 * the wide calls are converted from UTF-8 to UTF-16 in the call itself. Loading a module also
 * passes on the writer for its debug lines, and the crash filter writes straight to the standard
 * error handle before it ends the process.
 */
#include "tools/nsis-host/plugin_module.h"

#include <fcntl.h>
#include <io.h>
#include <shlwapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tools/nsis-host/imports.h"
#include "tools/nsis-host/utf8.h"

namespace {

// Borrows the string's buffer without a copy, so the result is valid only while the string lives;
// a temporary among a call's arguments lasts until that call returns.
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

}  // namespace

void* LoadPluginModule(const std::string& path, std::string& error)
{
    HMODULE module = LoadLibraryW(Wide(FromUtf8(path)));
    if (!module)
        error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    else
        CatchModuleCalls(module, WriteDebugLine);
    return module;
}

HostCommand FindPluginCommand(void* module, const std::string& name)
{
    // Null when the module exports no such name.
    return reinterpret_cast<HostCommand>(
        reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name.c_str())));
}

void UseBinaryOutput()
{
    // In text mode the C runtime would write each \n as \r\n.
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

std::string HklmReadString(const std::string& key, const std::string& name)
{
    WCHAR value[1024] = {};
    // Holds back the last WCHAR, offering 2046 of 2048 bytes, so the zeroed array still ends the
    // text when the stored data lacks a terminator.
    DWORD size = sizeof value - sizeof(WCHAR);
    SHGetValueW(HKEY_LOCAL_MACHINE, Wide(FromUtf8(key)), Wide(FromUtf8(name)), nullptr, value, &size);
    return ToUtf8(reinterpret_cast<const char16_t*>(value));
}

void HklmWriteString(const std::string& key, const std::string& name, const std::string& value)
{
    const std::u16string text = FromUtf8(value);
    // The byte count includes the terminator: "1.2" takes (3 + 1) * 2 = 8 bytes.
    SHSetValueW(HKEY_LOCAL_MACHINE, Wide(FromUtf8(key)), Wide(FromUtf8(name)), REG_SZ, text.c_str(),
                static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}

void HklmWriteBytes(const std::string& key, const std::string& name, const std::string& bytes)
{
    SHSetValueW(HKEY_LOCAL_MACHINE, Wide(FromUtf8(key)), Wide(FromUtf8(name)), REG_BINARY, bytes.data(),
                static_cast<DWORD>(bytes.size()));
}

void HklmDeleteKey(const std::string& key)
{
    SHDeleteKeyW(HKEY_LOCAL_MACHINE, Wide(FromUtf8(key)));
}
