// An installer running the lines of a script's sections against the
// module: its plug-in calls, Push and Pop, and its registry lines on HKLM.
// The stand-in host and the fault sweep both run scripts through it.
#pragma once

#include <stdio.h>

#include <string>
#include <vector>

#include "tools/nsis-host/installer_stack.h"
#include "tools/nsis-host/script.h"
#include "tools/nsis-host/variables.h"

enum class Action { Push, Pop, Call, ReadRegStr, WriteRegStr, WriteRegBin, DeleteRegKey };

struct Step {
    Action action;
    Tokens tokens;
    HostCommand command;
};

// Checks every line of the script before the first one runs, as makensis
// refuses a script it cannot compile; lines of other kinds are left out.
bool PrepareSteps(const Script& script, const Variables& variables, void* module, std::vector<Step>& steps,
                  std::string& error);

class InstallerRun {
public:
    // popped, when given, receives each text that Pop takes, a line each.
    InstallerRun(int stringSize, Variables& variables, FILE* popped);
    ~InstallerRun();
    InstallerRun(const InstallerRun&) = delete;
    InstallerRun& operator=(const InstallerRun&) = delete;

    void Run(const Step& step);
    // Entries on the stack now.
    size_t StackDepth() const;

private:
    std::u16string Expanded(const std::string& token) const;
    void Pop(const std::string& variable);
    void Call(const Step& step);

    InstallerStack m_stack;
    Variables& m_variables;
    FILE* m_popped;
    char16_t* m_variableBlock;
    HostExtraParameters* m_extra;
};
