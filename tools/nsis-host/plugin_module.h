// The plug-in module as the host loads it and finds its commands, the
// host's output and its environment: the part of the host that differs
// between Linux and Windows.
#pragma once

#include <string>

#include "tools/nsis-host/host.h"

// Loads the module at path and keeps it loaded; null, with the reason in
// error, when it cannot.
void* LoadPluginModule(const std::string& path, std::string& error);

HostCommand FindPluginCommand(void* module, const std::string& name);

// Standard output carries exactly the bytes written, line ends included.
void UseBinaryOutput();

// Sets a variable of the process's environment, where the module reads it.
void SetProcessVariable(const std::string& name, const std::string& value);
