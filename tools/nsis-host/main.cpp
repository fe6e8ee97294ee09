// quarvine-host: a stand-in for the installer that runs the plug-in calls,
// the stack lines and the registry lines on HKLM of sections or functions
// of an .nsi script against the module, in the order named, as an
// installer runs .onInit and then its sections. Pop prints what it took; the
// module's debugger lines go to standard error, and so does a crash.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "tools/nsis-host/installer_stack.h"
#include "tools/nsis-host/plugin_module.h"
#include "tools/nsis-host/script.h"
#include "tools/nsis-host/utf8.h"
#include "tools/nsis-host/variables.h"

namespace {

const char kUsage[] =
    "usage: quarvine-host [--string-size N] [--var NAME=VALUE]... [--env NAME=VALUE]... [--include-dir DIR]... "
    "MODULE SCRIPT SECTION-OR-FUNCTION...\n";
const char kPluginPrefix[] = "Quarvine::";
const int kDefaultStringSize = 1024;
const int kLargestStringSize = 1 << 20;
// $0-$9, $R0-$R9 and five built-ins, each of the string size.
const int kHostVariableCount = 25;
// What the installer tells its plug-ins as it ends.
const int kUnloadMessage = 0;

struct Options {
    int stringSize = kDefaultStringSize;
    std::vector<std::string> variables;    // NAME=VALUE
    std::vector<std::string> environment;  // NAME=VALUE
    std::vector<std::string> includeFolders;
    std::vector<std::string> positional;
};

enum class Action { Push, Pop, Call, ReadRegStr, WriteRegStr, WriteRegBin, DeleteRegKey };

struct Step {
    Action action;
    Tokens tokens;
    HostCommand command;
};

std::vector<HostCallback> g_callbacks;

int WINAPI RegisterCallback(HMODULE, HostCallback callback)
{
    g_callbacks.push_back(callback);
    return 1;
}

int Fail(const std::string& message)
{
    fprintf(stderr, "quarvine-host: %s\n", message.c_str());
    return 2;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--string-size" && i + 1 < argc) {
            char* end;
            long size = strtol(argv[++i], &end, 10);
            if (*end || size < 1 || size > kLargestStringSize)
                return false;
            options.stringSize = static_cast<int>(size);
        } else if (argument == "--var" && i + 1 < argc && strchr(argv[i + 1], '=')) {
            options.variables.push_back(argv[++i]);
        } else if (argument == "--env" && i + 1 < argc && strchr(argv[i + 1] + 1, '=')) {
            options.environment.push_back(argv[++i]);
        } else if (argument == "--include-dir" && i + 1 < argc) {
            options.includeFolders.push_back(argv[++i]);
        } else {
            options.positional.push_back(argument);
        }
    }
    return options.positional.size() >= 3;
}

// The command name of a call to this plug-in, or the empty text.
std::string PluginCommand(const std::string& keyword)
{
    const size_t prefix = sizeof kPluginPrefix - 1;
    return keyword.size() > prefix && SameKeyword(keyword.substr(0, prefix), kPluginPrefix)
               ? keyword.substr(prefix)
               : std::string();
}

bool IsVariable(const std::string& token, const Variables& variables)
{
    return token.size() >= 2 && token[0] == '$' && variables.Has(token.substr(1));
}

// WriteRegBin's value: two hexadecimal digits a byte. False when the text is not that.
bool HexBytes(const std::string& hex, std::string& bytes)
{
    bytes.clear();
    if (hex.empty() || hex.size() % 2 != 0 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    for (size_t i = 0; i < hex.size(); i += 2)
        bytes += static_cast<char>(strtol(hex.substr(i, 2).c_str(), nullptr, 16));
    return true;
}

// The registry lines on HKEY_LOCAL_MACHINE, the root the module reads: the
// keyword's action and the index of its root, or false.
bool MachineRegistryLine(const Tokens& tokens, Action& action, size_t& root)
{
    const std::pair<const char*, Action> keywords[] = {
        {"ReadRegStr", Action::ReadRegStr},
        {"WriteRegStr", Action::WriteRegStr},
        {"WriteRegBin", Action::WriteRegBin},
        {"DeleteRegKey", Action::DeleteRegKey}};
    for (const auto& keyword : keywords)
        if (SameKeyword(tokens[0], keyword.first)) {
            action = keyword.second;
            root = action == Action::ReadRegStr ? 2 : 1;
            return tokens.size() > root &&
                   (SameKeyword(tokens[root], "HKLM") || SameKeyword(tokens[root], "HKEY_LOCAL_MACHINE"));
        }
    return false;
}

// Checks every line before the first one runs, as makensis refuses a
// script it cannot compile. Lines of other kinds are left out.
bool Prepare(const Script& script, const Variables& variables, void* module, std::vector<Step>& steps,
             std::string& error)
{
    for (const Tokens& tokens : script.body) {
        const std::string& keyword = tokens[0];
        const std::string command = PluginCommand(keyword);
        Action registry;
        size_t root;
        if (MachineRegistryLine(tokens, registry, root)) {
            const size_t expected = registry == Action::DeleteRegKey ? 3 : 5;
            if (tokens.size() != expected || (registry == Action::ReadRegStr && !IsVariable(tokens[1], variables))) {
                error = keyword + " takes " + std::to_string(expected - 1) + " arguments";
                return false;
            }
            std::string bytes;
            if (registry == Action::WriteRegBin && !HexBytes(tokens[4], bytes)) {
                error = keyword + " takes its value as hexadecimal bytes";
                return false;
            }
            steps.push_back({registry, tokens, nullptr});
        } else if (SameKeyword(keyword, "Push")) {
            if (tokens.size() != 2) {
                error = "Push takes one text";
                return false;
            }
            steps.push_back({Action::Push, tokens, nullptr});
        } else if (SameKeyword(keyword, "Pop")) {
            if (tokens.size() != 2 || !IsVariable(tokens[1], variables)) {
                error = "Pop takes one variable";
                return false;
            }
            steps.push_back({Action::Pop, tokens, nullptr});
        } else if (!command.empty()) {
            HostCommand function = FindPluginCommand(module, command);
            if (!function) {
                error = "the module has no command " + command;
                return false;
            }
            steps.push_back({Action::Call, tokens, function});
        }
    }
    return true;
}

class Installer {
public:
    Installer(int stringSize, Variables& variables)
        : m_stack(stringSize),
          m_variables(variables),
          m_variableBlock(static_cast<char16_t*>(calloc(kHostVariableCount * stringSize, sizeof(char16_t)))),
          m_extra{nullptr, nullptr, nullptr, RegisterCallback}
    {
    }
    ~Installer() { free(m_variableBlock); }
    Installer(const Installer&) = delete;
    Installer& operator=(const Installer&) = delete;

    void Run(const Step& step)
    {
        switch (step.action) {
        case Action::Push:
            m_stack.Push(Expanded(step.tokens[1]));
            break;
        case Action::Pop:
            Pop(step.tokens[1].substr(1));
            break;
        case Action::Call:
            Call(step);
            break;
        case Action::ReadRegStr:
            m_variables.Set(step.tokens[1].substr(1),
                            ReadMachineString(m_variables.Expand(step.tokens[3]), m_variables.Expand(step.tokens[4])));
            break;
        case Action::WriteRegStr:
            WriteMachineString(m_variables.Expand(step.tokens[2]), m_variables.Expand(step.tokens[3]),
                               m_variables.Expand(step.tokens[4]));
            break;
        case Action::WriteRegBin: {
            std::string bytes;
            HexBytes(step.tokens[4], bytes);
            WriteMachineBytes(m_variables.Expand(step.tokens[2]), m_variables.Expand(step.tokens[3]), bytes);
            break;
        }
        case Action::DeleteRegKey:
            DeleteMachineKey(m_variables.Expand(step.tokens[2]));
            break;
        }
    }

private:
    std::u16string Expanded(const std::string& token) const { return FromUtf8(m_variables.Expand(token)); }

    // An empty stack leaves the variable as it was, as the installer does.
    void Pop(const std::string& variable)
    {
        std::u16string text;
        if (!m_stack.Pop(text))
            return;
        std::string value = ToUtf8(text.c_str());
        m_variables.Set(variable, value);
        printf("%s\n", value.c_str());
        fflush(stdout);
    }

    // The first argument is pushed last, so it ends on top.
    void Call(const Step& step)
    {
        size_t first = 1;
        while (first < step.tokens.size() && SameKeyword(step.tokens[first], "/NOUNLOAD"))
            ++first;
        for (size_t i = step.tokens.size(); i > first; --i)
            m_stack.Push(Expanded(step.tokens[i - 1]));
        step.command(nullptr, m_stack.StringSize(), m_variableBlock, m_stack.Head(), &m_extra);
    }

    InstallerStack m_stack;
    Variables& m_variables;
    char16_t* m_variableBlock;
    HostExtraParameters m_extra;
};

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        fputs(kUsage, stderr);
        return 2;
    }
    UseBinaryOutput();
    ReportCrashes();

    Script script;
    std::string error;
    for (size_t name = 2; name < options.positional.size(); ++name) {
        Script part;
        if (!ReadScript(options.positional[1], options.includeFolders, options.positional[name], part, error))
            return Fail(error);
        script.variables = part.variables;
        script.body.insert(script.body.end(), part.body.begin(), part.body.end());
    }
    Variables variables;
    for (const std::string& name : script.variables)
        variables.Declare(name);
    for (const std::string& assignment : options.variables) {
        size_t equals = assignment.find('=');
        variables.Set(assignment.substr(0, equals), assignment.substr(equals + 1));
    }

    for (const std::string& assignment : options.environment) {
        size_t equals = assignment.find('=', 1);
        SetProcessVariable(assignment.substr(0, equals), assignment.substr(equals + 1));
    }

    // Left loaded until the process ends: the module's objects live that long.
    void* module = LoadPluginModule(options.positional[0], error);
    if (!module)
        return Fail(error);
    std::vector<Step> steps;
    if (!Prepare(script, variables, module, steps, error))
        return Fail(error);

    Installer installer(options.stringSize, variables);
    for (const Step& step : steps)
        installer.Run(step);
    for (HostCallback callback : g_callbacks)
        callback(kUnloadMessage);
    return 0;
}
