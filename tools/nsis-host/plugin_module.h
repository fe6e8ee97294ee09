// The plug-in module as the host loads it and finds its commands, the
// host's output, its environment and registry: the part of the host that
// differs between Linux and Windows.
#pragma once

#include <string>

#include "tools/nsis-host/plugin_contract.h"

// Loads the module at path and keeps it loaded; null, with the reason in
// error, when it cannot.
void* LoadPluginModule(const std::string& path, std::string& error);

HostCommand FindPluginCommand(void* module, const std::string& name);

// Standard output carries exactly the bytes written, line ends included.
void UseBinaryOutput();

// Under Windows a crash ends the process with exit code 3 and a line on
// standard error, where no debugger watches to report it; on Linux the signal
// that ends the process tells whoever started it.
void ReportCrashes();

// Sets a variable of the process's environment, where the module reads it.
void SetProcessVariable(const std::string& name, const std::string& value);

// The installer's registry lines on HKEY_LOCAL_MACHINE, where the module
// looks for the installed version: a string value read (empty when there is
// none) and written, a binary value written, and a key deleted with all it holds.
std::string HklmReadString(const std::string& key, const std::string& name);
void HklmWriteString(const std::string& key, const std::string& name, const std::string& value);
void HklmWriteBytes(const std::string& key, const std::string& name, const std::string& bytes);
void HklmDeleteKey(const std::string& key);
