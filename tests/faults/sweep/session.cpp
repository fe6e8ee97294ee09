/*
 * Runs the sections of an installer script against a loaded module and gathers what went wrong.
 * ReadSessionScript must come first: it fills the shared scripts from which each SectionRun takes
 * its variables and steps. The three functions below it differ in how long a load lasts: one
 * section, the rest of the process, or as many sessions as the caller asks for.
 */
#include "tests/faults/sweep/session.h"

#include <fstream>

#include "tests/faults/sweep/swept_module.h"
#include "tests/support/file_bytes.h"
#include "tools/nsis-host/installer_run.h"
#include "tools/nsis-host/plugin_callbacks.h"

namespace {

const int kStringSize = 1024;
// Indexed by Section, as g_scripts is, so the order must stay that of the enum: kInstall is 0,
// kUninstall is 1.
const char* const kSectionNames[] = {"Install", "Uninstall"};

Script g_scripts[2];

// One section's lines run on a loaded module, as the installer runs them.
class SectionRun {
public:
    SectionRun(const SessionPaths& paths, Section section) : m_section(section), m_run(kStringSize, m_variables, nullptr)
    {
        for (const std::string& name : g_scripts[section].variables)
            m_variables.Declare(name);
        m_variables.Set("INSTDIR", paths.appFolder);
        m_variables.Set("PLUGINSDIR", paths.appFolder);
    }

    // The stack must be empty after each command, as the script relies on.
    void Run(void* module, LoadRecord& record)
    {
        std::vector<Step> steps;
        std::string error;
        // When the steps cannot be prepared, the reason becomes a fault and no step runs.
        if (!PrepareSteps(g_scripts[m_section], m_variables, module, steps, error)) {
            record.faults.push_back(error);
            return;
        }
        for (const Step& step : steps) {
            m_run.Run(step);
            // A fault does not stop the run, so an entry that stays on the stack is reported again
            // after each later call.
            if (step.action == Action::Call && m_run.StackDepth() != 0)
                record.faults.push_back(step.tokens[0] + " left an entry on the stack");
        }
    }

private:
    Section m_section;
    // Declared before m_run, whose constructor is handed it: members are built in this order.
    Variables m_variables;
    InstallerRun m_run;
};

}  // namespace

bool ReadSessionScript(const SessionPaths& paths, std::string& error)
{
    for (int section = kInstall; section <= kUninstall; ++section)
        if (!ReadScript(paths.script, {paths.includeFolder}, kSectionNames[section], g_scripts[section], error))
            return false;
    return true;
}

LoadRecord RunSection(const SessionPaths& paths, Section section)
{
    LoadRecord record;
    // Emptied for each load: read whole after every one, it would grow.
    std::ofstream(paths.reports, std::ios::trunc);
    void* module = LoadSweptModule(paths.module);
    if (!module) {
        record.faults.push_back("the module did not load");
        return record;
    }
    SectionRun run(paths, section);
    run.Run(module, record);
    // Must precede the unload, which does not tell the installer's callbacks itself.
    EndInstaller();
    UnloadSweptModule(module);
    // Taken after the unload, so that lines the module writes while unloading are included.
    record.lines = TakeDebugLines();
    for (const std::string& fault : TakeCallFaults())
        record.faults.push_back(fault);
    record.reports = ReadLines(paths.reports);
    return record;
}

bool RunInstallLeftLoaded(const SessionPaths& paths)
{
    void* module = LoadSweptModule(paths.module);
    if (!module)
        return false;
    LoadRecord record;
    SectionRun(paths, kInstall).Run(module, record);
    TakeDebugLines();
    // A fault in the run gives false too, not only a failed load.
    return record.faults.empty();
}

std::vector<std::string> RunSessionsInOneLoad(const SessionPaths& paths, const std::function<bool(int)>& goOn)
{
    LoadRecord record;
    void* module = LoadSweptModule(paths.module);
    if (!module)
        return {"the module did not load"};
    // The faults are tested first, so goOn is not asked again after one. It gets the sessions
    // finished: if it first refuses at 2, sessions 0 and 1 have run.
    for (int done = 0; record.faults.empty() && goOn(done); ++done) {
        for (Section section : {kInstall, kUninstall})
            SectionRun(paths, section).Run(module, record);
        // Dropped after each session, or the lines would pile up over the loop.
        TakeDebugLines();
    }
    EndInstaller();
    UnloadSweptModule(module);
    return record.faults;
}
