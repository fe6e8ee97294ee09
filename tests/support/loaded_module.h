// libQuarvine.so loaded at run time from a fresh copy, so every instance
// starts with the state of a module the host has just loaded.
#pragma once

#include <string>

#include "tools/nsis-host/plugin_contract.h"

class LoadedModule {
public:
    LoadedModule();
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    HostCommand Command(const char* name) const;
    void* Symbol(const char* name) const;

    // Init with the host's stack and a registration entry that keeps a log.
    void Init(class HostStack& stack) const;

    void (*PushString)(const char16_t* text);
    int (*PopString)(char16_t* destination);
    void (*PushInt)(int value);
    int (*PopInt)();

private:
    std::string m_copy;
    void* m_handle;
};
