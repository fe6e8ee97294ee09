// The host's value stack, as the stand-in host keeps it, seen from a test.
#pragma once

#include <string>
#include <vector>

#include "tools/nsis-host/installer_stack.h"

class HostStack : public InstallerStack {
public:
    explicit HostStack(int stringSize = 1024) : InstallerStack(stringSize) {}

    // The texts on the stack, top first, left where they are.
    std::vector<std::u16string> Contents();
};

// The installer's callback registration, keeping a log of every call.
struct Registration {
    HMODULE module;
    HostCallback callback;
};
extern std::vector<Registration> g_registrations;
HostExtraParameters* LoggingExtraParameters();
