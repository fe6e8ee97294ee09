/*
 * Lets tests read the host's value stack without popping it, and offers a callback registration
 * that records each call in a shared log before passing it on.
 */
#include "tests/support/host_stack.h"

#include "tools/nsis-host/plugin_callbacks.h"

std::vector<Registration> g_registrations;

namespace {

int WINAPI LogRegistration(HMODULE module, HostCallback callback)
{
    // Logged before forwarding, so the entry is there whatever the registration itself returns.
    g_registrations.push_back({module, callback});
    return RegisterPluginCallback(module, callback);
}

}  // namespace

HostExtraParameters* LoggingExtraParameters()
{
    static HostExtraParameters extra = {nullptr, nullptr, nullptr, LogRegistration};
    return &extra;
}

std::vector<std::u16string> HostStack::Contents()
{
    std::vector<std::u16string> texts;
    for (HostEntry* entry = *Head(); entry; entry = entry->next)
        texts.push_back(entry->text);
    return texts;
}
