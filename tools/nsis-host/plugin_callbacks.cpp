/*
 * Keeps the plug-in callbacks in one process-wide list, which registration fills through the
 * pointer in the extra-parameters record and the installer's end calls in order of registration.
 */
#include "tools/nsis-host/plugin_callbacks.h"

#include <algorithm>
#include <vector>

namespace {

// What the installer tells its plug-ins as it ends.
const int kUnloadMessage = 0;

std::vector<HostCallback> g_callbacks;

}  // namespace

int WINAPI RegisterPluginCallback(HMODULE, HostCallback callback)
{
    if (std::find(g_callbacks.begin(), g_callbacks.end(), callback) == g_callbacks.end())
        g_callbacks.push_back(callback);
    return 1;
}

HostExtraParameters* InstallerExtraParameters()
{
    // Static, so the pointer handed out stays valid after the return.
    static HostExtraParameters extra = {nullptr, nullptr, nullptr, RegisterPluginCallback};
    return &extra;
}

void EndInstaller()
{
    for (HostCallback callback : g_callbacks)
        callback(kUnloadMessage);
    g_callbacks.clear();
}
