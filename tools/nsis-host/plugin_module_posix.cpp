#include "tools/nsis-host/plugin_module.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/nsis-host/utf8.h"

namespace fs = std::filesystem;

namespace {

// The stand-in's registry: a key is a folder under QUARVINE_HKLM, a value a
// file of its raw bytes.
fs::path KeyFolder(const std::string& key)
{
    const char* root = getenv("QUARVINE_HKLM");
    std::string relative = key;
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    return fs::path(root ? root : "") / relative;
}

}  // namespace

void* LoadPluginModule(const std::string& path, std::string& error)
{
    // A bare name would send dlopen to the library search.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        error = dlerror();
    return module;
}

HostCommand FindPluginCommand(void* module, const std::string& name)
{
    return reinterpret_cast<HostCommand>(dlsym(module, name.c_str()));
}

void UseBinaryOutput()
{
}

// The signal that ends the process tells whoever started it.
void ReportCrashes()
{
}

void SetProcessVariable(const std::string& name, const std::string& value)
{
    setenv(name.c_str(), value.c_str(), 1);
}

std::string HklmReadString(const std::string& key, const std::string& name)
{
    std::ifstream file(KeyFolder(key) / name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::u16string text(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    return ToUtf8(text.c_str());
}

// As a string value is stored: UTF-16LE with its terminator.
void HklmWriteString(const std::string& key, const std::string& name, const std::string& value)
{
    std::string bytes;
    for (char16_t unit : FromUtf8(value) + u'\0')
        bytes += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    HklmWriteBytes(key, name, bytes);
}

void HklmWriteBytes(const std::string& key, const std::string& name, const std::string& bytes)
{
    std::error_code ignored;
    fs::create_directories(KeyFolder(key), ignored);
    std::ofstream(KeyFolder(key) / name, std::ios::binary) << bytes;
}

void HklmDeleteKey(const std::string& key)
{
    std::error_code ignored;
    fs::remove_all(KeyFolder(key), ignored);
}
