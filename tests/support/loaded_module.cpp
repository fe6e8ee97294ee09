/*
 * Loads a private copy of the module and looks up its exports by name, so a test can call them as
 * a host does. Each copy has its own path, which makes the loader treat it as a separate library
 * with its own globals.
 */
#include "tests/support/loaded_module.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/host_stack.h"

namespace {

template <typename Function>
void Resolve(void* handle, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(handle, name));
}

}  // namespace

LoadedModule::LoadedModule()
{
    // mkstemp fills in the X's and creates the file, which is why the copy below has to overwrite.
    char pattern[] = "/tmp/quarvine-module-XXXXXX";
    int fd = mkstemp(pattern);
    close(fd);
    m_copy = pattern;
    std::filesystem::copy_file(QUARVINE_MODULE_PATH, m_copy, std::filesystem::copy_options::overwrite_existing);
    // Never unloaded, as a host keeps a plug-in: what the copy keeps for the
    // life of the process stays reachable.
    m_handle = dlopen(m_copy.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!m_handle)
        ADD_FAILURE() << "cannot load the module: " << dlerror();
    Resolve(m_handle, "PushString", PushString);
    Resolve(m_handle, "PopString", PopString);
    Resolve(m_handle, "PushInt", PushInt);
    Resolve(m_handle, "PopInt", PopInt);
}

LoadedModule::~LoadedModule()
{
    if (m_handle)
        dlclose(m_handle);
    // Only the file name goes; the mapped code stays, as RTLD_NODELETE keeps it past dlclose.
    unlink(m_copy.c_str());
}

void* LoadedModule::Symbol(const char* name) const
{
    // dlsym takes a null handle as a search through the whole process, not as a failure.
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

HostCommand LoadedModule::Command(const char* name) const
{
    return reinterpret_cast<HostCommand>(Symbol(name));
}

void LoadedModule::Init(HostStack& stack) const
{
    Command("Init")(nullptr, stack.StringSize(), nullptr, stack.Head(), LoggingExtraParameters());
}
