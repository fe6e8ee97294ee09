/*
 * Turns a parsed installer script into steps and carries them out one at a time on a plug-in
 * stack, the script's variables and the registry. PrepareSteps checks the lines it knows and looks
 * up the plug-in commands, so that Run can index a step's tokens without checking them again; Run
 * must be given steps made that way. Variables are expanded in Run, so a step sees what earlier
 * steps stored. Push, Pop and the plug-in calls share one stack, which lasts from step to step.
 */
#include "tools/nsis-host/installer_run.h"

#include <stdlib.h>

#include "tools/nsis-host/plugin_callbacks.h"
#include "tools/nsis-host/plugin_module.h"
#include "tools/nsis-host/utf8.h"

namespace {

const char kPluginPrefix[] = "Quarvine::";
// $0-$9, $R0-$R9 and five built-ins, each of the string size.
const int kHostVariableCount = 25;

// The command name of a call to this plug-in, or the empty text.
std::string PluginCommand(const std::string& keyword)
{
    // sizeof counts the terminator, hence the 1: "Quarvine::Open" yields "Open", and the bare
    // prefix yields the empty text.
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
    // The digits are checked first because strtol would quietly stop at a wrong one. "0aFF"
    // becomes the bytes 0x0A and 0xFF.
    if (hex.empty() || hex.size() % 2 != 0 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    for (size_t i = 0; i < hex.size(); i += 2)
        bytes += static_cast<char>(strtol(hex.substr(i, 2).c_str(), nullptr, 16));
    return true;
}

// The registry lines on HKEY_LOCAL_MACHINE, the root the module reads: the
// keyword's action and the index of its root, or false.
bool HklmRegistryLine(const Tokens& tokens, Action& action, size_t& root)
{
    const std::pair<const char*, Action> keywords[] = {
        {"ReadRegStr", Action::ReadRegStr},
        {"WriteRegStr", Action::WriteRegStr},
        {"WriteRegBin", Action::WriteRegBin},
        {"DeleteRegKey", Action::DeleteRegKey}};
    for (const auto& keyword : keywords)
        if (SameKeyword(tokens[0], keyword.first)) {
            action = keyword.second;
            // ReadRegStr names its variable before the root, the others begin with the root. A
            // line with another root, or too short to have one, gives false.
            root = action == Action::ReadRegStr ? 2 : 1;
            return tokens.size() > root &&
                   (SameKeyword(tokens[root], "HKLM") || SameKeyword(tokens[root], "HKEY_LOCAL_MACHINE"));
        }
    return false;
}

}  // namespace

bool PrepareSteps(const Script& script, const Variables& variables, void* module, std::vector<Step>& steps,
                  std::string& error)
{
    // Each line needs at least one token. A line of no known kind, or a registry line outside
    // HKLM, adds no step and is no error. After a failure steps still holds the ones added before
    // it.
    for (const Tokens& tokens : script.body) {
        const std::string& keyword = tokens[0];
        const std::string command = PluginCommand(keyword);
        Action registry;
        size_t root;
        if (HklmRegistryLine(tokens, registry, root)) {
            // Counted with the keyword: DeleteRegKey HKLM key is 3, WriteRegStr HKLM key name
            // value is 5, and so is ReadRegStr $0 HKLM key name.
            const size_t expected = registry == Action::DeleteRegKey ? 3 : 5;
            if (tokens.size() != expected || (registry == Action::ReadRegStr && !IsVariable(tokens[1], variables))) {
                error = keyword + " takes " + std::to_string(expected - 1) + " arguments";
                return false;
            }
            // Converted here only to check it; Run converts the text again and ignores the result.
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
            // Found now and kept in the step, so Call uses it without a null check.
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

// popped may be null, which turns off the record of popped values; the run does not close it. The
// variable block starts zeroed, 25 strings of stringSize UTF-16 units: a size of 1024 makes 25600
// units.
InstallerRun::InstallerRun(int stringSize, Variables& variables, FILE* popped)
    : m_stack(stringSize),
      m_variables(variables),
      m_popped(popped),
      m_variableBlock(static_cast<char16_t*>(calloc(kHostVariableCount * stringSize, sizeof(char16_t)))),
      m_extra(InstallerExtraParameters())
{
}

InstallerRun::~InstallerRun()
{
    free(m_variableBlock);
}

void InstallerRun::Run(const Step& step)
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
        // substr(1) drops the '$', as Variables takes bare names.
        m_variables.Set(step.tokens[1].substr(1),
                        HklmReadString(m_variables.Expand(step.tokens[3]), m_variables.Expand(step.tokens[4])));
        break;
    case Action::WriteRegStr:
        HklmWriteString(m_variables.Expand(step.tokens[2]), m_variables.Expand(step.tokens[3]),
                           m_variables.Expand(step.tokens[4]));
        break;
    case Action::WriteRegBin: {
        std::string bytes;
        // The value is used as written, not expanded, since PrepareSteps checked that very text.
        HexBytes(step.tokens[4], bytes);
        HklmWriteBytes(m_variables.Expand(step.tokens[2]), m_variables.Expand(step.tokens[3]), bytes);
        break;
    }
    case Action::DeleteRegKey:
        HklmDeleteKey(m_variables.Expand(step.tokens[2]));
        break;
    }
}

size_t InstallerRun::StackDepth() const
{
    return m_stack.Depth();
}

std::u16string InstallerRun::Expanded(const std::string& token) const
{
    return FromUtf8(m_variables.Expand(token));
}

// An empty stack leaves the variable as it was, as the installer does.
void InstallerRun::Pop(const std::string& variable)
{
    std::u16string text;
    if (!m_stack.Pop(text))
        return;
    std::string value = ToUtf8(text.c_str());
    m_variables.Set(variable, value);
    // Flushed line by line, so the value is out even if a later step crashes the process.
    if (m_popped) {
        fprintf(m_popped, "%s\n", value.c_str());
        fflush(m_popped);
    }
}

// The first argument is pushed last, so it ends on top.
void InstallerRun::Call(const Step& step)
{
    // /NOUNLOAD is a switch for the installer, not an argument, so it is kept off the stack:
    // "/NOUNLOAD a b" pushes b, then a.
    size_t first = 1;
    while (first < step.tokens.size() && SameKeyword(step.tokens[first], "/NOUNLOAD"))
        ++first;
    for (size_t i = step.tokens.size(); i > first; --i)
        m_stack.Push(Expanded(step.tokens[i - 1]));
    // By the NSIS plug-in convention the first argument is the parent window, here none.
    step.command(nullptr, m_stack.StringSize(), m_variableBlock, m_stack.Head(), m_extra);
}
