// The installer's register of plug-in callbacks, as an NSIS 3 installer
// keeps it: a callback registered again stays registered once, and each is
// told once that the installer ends. The stand-in host, the fault sweep
// and the tests' own installer share it.
#pragma once

#include "tools/nsis-host/plugin_contract.h"

int WINAPI RegisterPluginCallback(HMODULE module, HostCallback callback);

// The record an installer hands each plug-in command, with the registration above.
HostExtraParameters* InstallerExtraParameters();

// Tells each registered callback that the installer ends, and forgets them.
void EndInstaller();
