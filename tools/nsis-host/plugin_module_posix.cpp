#include "tools/nsis-host/plugin_module.h"

#include <dlfcn.h>
#include <stdlib.h>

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

void SetProcessVariable(const std::string& name, const std::string& value)
{
    setenv(name.c_str(), value.c_str(), 1);
}
