#include "tools/nsis-host/plugin_module.h"

#include "tools/nsis-host/utf8.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>

void* LoadPluginModule(const std::string& path, std::string& error)
{
    HMODULE module = LoadLibraryW(reinterpret_cast<const wchar_t*>(FromUtf8(path).c_str()));
    if (!module)
        error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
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

void SetProcessVariable(const std::string& name, const std::string& value)
{
    SetEnvironmentVariableW(reinterpret_cast<const wchar_t*>(FromUtf8(name).c_str()),
                            reinterpret_cast<const wchar_t*>(FromUtf8(value).c_str()));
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
