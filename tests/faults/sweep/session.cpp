#include "tests/faults/sweep/session.h"

#include <algorithm>

#include "tests/faults/sweep/swept_module.h"
#include "tests/support/file_bytes.h"
#include "tools/nsis-host/installer_stack.h"
#include "tools/nsis-host/utf8.h"

namespace {

const int kStringSize = 1024;
const int kUnloadMessage = 0;

struct Step {
    const char* command;
    std::vector<std::string> arguments;  // the first ends on top
};

std::vector<HostCallback> g_callbacks;

// A callback registered again stays registered once, as the installer keeps it.
int WINAPI RegisterCallback(HMODULE, HostCallback callback)
{
    if (std::find(g_callbacks.begin(), g_callbacks.end(), callback) == g_callbacks.end())
        g_callbacks.push_back(callback);
    return 1;
}

std::vector<Step> InstallSection(const std::string& app)
{
    return {{"Init", {}},
            // An empty current version: the module reads the installed one.
            {"SetCurrVersion", {""}},
            {"SetNewVersion", {"2.1.0.5"}},
            {"UploadStatistics", {"1"}},
            {"RefreshUploadStatistics", {app}},
            {"UploadStatistics", {"2"}}};
}

std::vector<Step> UninstallSection(const std::string& app)
{
    return {{"Init", {}},
            {"SetCurrVersion", {"2.1.0.5"}},
            {"SetNewVersion", {""}},
            {"RefreshUploadStatistics", {app}},
            {"UploadUninstallStartStatistics", {"1", "manual"}},
            {"UploadStatistics", {"4"}}};
}

// Runs the steps; the stack must be empty after each command, as the
// script relies on.
void RunSteps(void* module, const std::vector<Step>& steps, LoadRecord& record)
{
    InstallerStack stack(kStringSize);
    std::vector<char16_t> variables(25 * kStringSize);
    HostExtraParameters extra = {nullptr, nullptr, nullptr, RegisterCallback};
    for (const Step& step : steps) {
        HostCommand command = FindSweptCommand(module, step.command);
        if (!command) {
            record.faults.push_back(std::string("no command ") + step.command);
            continue;
        }
        for (size_t i = step.arguments.size(); i > 0; --i)
            stack.Push(FromUtf8(step.arguments[i - 1]));
        command(nullptr, kStringSize, variables.data(), stack.Head(), &extra);
        std::u16string left;
        if (stack.Pop(left))
            record.faults.push_back(std::string(step.command) + " left an entry on the stack");
        while (stack.Pop(left)) {
        }
    }
}

void EndInstaller()
{
    for (HostCallback callback : g_callbacks)
        callback(kUnloadMessage);
    g_callbacks.clear();
}

}  // namespace

LoadRecord RunSection(const SessionPaths& paths, Section section)
{
    LoadRecord record;
    const std::vector<Step> steps =
        section == kInstall ? InstallSection(paths.appFolder) : UninstallSection(paths.appFolder);
    const size_t reportsBefore = ReadLines(paths.reports).size();
    void* module = LoadSweptModule(paths.module);
    if (!module) {
        record.faults.push_back("the module did not load");
        return record;
    }
    RunSteps(module, steps, record);
    EndInstaller();
    UnloadSweptModule(module);
    record.lines = TakeDebugLines();
    for (const std::string& fault : TakeCallFaults())
        record.faults.push_back(fault);
    std::vector<std::string> reports = ReadLines(paths.reports);
    record.reports.assign(reports.begin() + std::min(reportsBefore, reports.size()), reports.end());
    return record;
}

std::vector<std::string> RunSessionsInOneLoad(const SessionPaths& paths, const std::function<bool(int)>& goOn)
{
    LoadRecord record;
    void* module = LoadSweptModule(paths.module);
    if (!module)
        return {"the module did not load"};
    std::vector<Step> steps = InstallSection(paths.appFolder);
    for (const Step& step : UninstallSection(paths.appFolder))
        steps.push_back(step);
    for (int done = 0; record.faults.empty() && goOn(done); ++done) {
        RunSteps(module, steps, record);
        TakeDebugLines();
    }
    EndInstaller();
    UnloadSweptModule(module);
    return record.faults;
}
