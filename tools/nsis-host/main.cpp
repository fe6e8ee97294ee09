// quarvine-host: a stand-in for the installer that runs the plug-in calls,
// the stack lines and the registry lines on HKLM of sections or functions
// of an .nsi script against the module, in the order named, as an
// installer runs .onInit and then its sections. Pop prints what it took; the
// module's debugger lines go to standard error, and so does a crash.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "tools/nsis-host/installer_run.h"
#include "tools/nsis-host/plugin_callbacks.h"
#include "tools/nsis-host/plugin_module.h"

namespace {

const char kUsage[] =
    "usage: quarvine-host [--string-size N] [--var NAME=VALUE]... [--env NAME=VALUE]... [--include-dir DIR]... "
    "MODULE SCRIPT SECTION-OR-FUNCTION...\n";
const int kDefaultStringSize = 1024;
const int kLargestStringSize = 1 << 20;

struct Options {
    int stringSize = kDefaultStringSize;
    std::vector<std::string> variables;    // NAME=VALUE
    std::vector<std::string> environment;  // NAME=VALUE
    std::vector<std::string> includeFolders;
    std::vector<std::string> positional;
};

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
    if (!PrepareSteps(script, variables, module, steps, error))
        return Fail(error);

    InstallerRun installer(options.stringSize, variables, stdout);
    for (const Step& step : steps)
        installer.Run(step);
    EndInstaller();
    return 0;
}
