/*
 * Builds a folder tree for one test, runs the host or another program in it as a child process,
 * and collects the exit status and output lines. The setters mostly just store values, which take
 * effect when RunScript or RunProgram reaches Start, so they have to be called before the run.
 * Whatever differs between native and Wine is left to ThisTarget(). Runs of one sandbox share the
 * same script and output paths, so read a run's files before starting the next.
 */
#include "tests/support/installer_sandbox.h"

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <fstream>

#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

const char kVersionKey[] = "Software\\Marrowby Network\\Vestrel";

}  // namespace

// Root() can be used in the initializers because m_root is declared before the members that need
// it.
InstallerSandbox::InstallerSandbox()
    : m_installer(Root() / "installer" / "setup.exe"),
      m_environment(ThisTarget().NewSandbox(Root())),
      m_appData(WindowsPath(RoamingFolder()))
{
    fs::create_directories(InstallerFolder());
    fs::create_directories(RoamingFolder());
    // The folder has to exist by now, since copy_file creates no directories.
    fs::copy_file(ThisTarget().Host(), m_installer);
}

// InstallerFolder() and InstallerPath() are derived from m_installer, so both follow the move; a
// path taken earlier is stale.
void InstallerSandbox::MoveInstaller(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    fs::rename(m_installer, path);
    m_installer = path;
}

InstallerSandbox::~InstallerSandbox()
{
    // Under Wine the link lies in the prefix, outside Root(). Removing it deletes only the link,
    // not the folder it points to.
    if (!m_driveLink.empty())
        fs::remove(m_driveLink);
}

std::string InstallerSandbox::Today() const
{
    return m_today.empty() ? ThisTarget().Today() : m_today;
}

void InstallerSandbox::SetLocalTime(const std::string& moment)
{
    struct tm local = {};
    sscanf(moment.c_str(), "%d-%d-%d %d:%d", &local.tm_year, &local.tm_mon, &local.tm_mday, &local.tm_hour,
           &local.tm_min);
    // struct tm counts years from 1900 and months from 0, so 2026-03 becomes 126 and 2.
    local.tm_year -= 1900;
    local.tm_mon -= 1;
    // timegm reads the fields as if they were UTC, so the target gets local wall time in seconds
    // and turns it into its own clock setting. Natively 2026-03-07 00:30 puts the clock at
    // 2026-03-06 21:30 UTC.
    ThisTarget().SetLocalTime(m_environment, timegm(&local));
    m_today = moment.substr(0, 10);
}

bool InstallerSandbox::StartFromOwnDrive()
{
    const fs::path drive = Root() / "drive";
    fs::create_directories(drive);
    m_driveLink = ThisTarget().MakeOwnDrive(m_environment, drive);
    // Returns before the current folder is changed, so on failure later runs start where they did
    // before.
    if (m_driveLink.empty())
        return false;
    SetCurrentFolder(drive);
    return true;
}

void InstallerSandbox::PutUploadLibrary(const fs::path& folder) const
{
    fs::create_directories(folder);
    fs::copy_file(ThisTarget().UploadLibrary(), folder / "MBStatisticsUpload.dll",
                  fs::copy_options::overwrite_existing);
}

void InstallerSandbox::PutLibraryWithoutEntry(const fs::path& folder) const
{
    fs::create_directories(folder);
    fs::copy_file(ThisTarget().Module(), folder / "MBStatisticsUpload.dll", fs::copy_options::overwrite_existing);
}

InstallerRun InstallerSandbox::Run(const std::vector<std::string>& lines) const
{
    std::string script = "Section \"Run\"\n";
    for (const std::string& line : lines)
        script += "  " + line + "\n";
    return RunScript(script + "SectionEnd\n", "Run");
}

// The registry as the sandbox has it, set by the installer's own process
// before the named body: under Wine a process of its own would cost as much
// as the run. The key is shared by every sandbox there.
std::string InstallerSandbox::RegistryFunction() const
{
    // The delete comes first, so with no version set the script finds none, even if an earlier run
    // wrote one.
    std::string function = "Function QuarvineTestRegistry\n  DeleteRegKey HKLM \"" + std::string(kVersionKey) + "\"\n";
    if (!m_installedVersion.empty())
        function += "  WriteRegBin HKLM \"" + std::string(kVersionKey) + "\" Version " + Hex(m_installedVersion) + "\n";
    return function + "FunctionEnd\n";
}

InstallerRun InstallerSandbox::RunScript(const std::string& text, const std::string& name,
                                         const std::vector<std::string>& options) const
{
    const fs::path script = Root() / "setup.nsi";
    // The newline keeps a text without a final line break from running into the Function line. The
    // temporary stream closes at the end of the statement, so the script is complete before the
    // host starts.
    std::ofstream(script, std::ios::binary) << text << "\n" << RegistryFunction();
    const Target& target = ThisTarget();
    // Set by the host itself: Wine gives a Windows process its own APPDATA.
    std::vector<std::string> arguments = {"--env", "APPDATA=" + m_appData};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {target.ArgumentPath(target.Module()), target.ArgumentPath(script),
                                       "QuarvineTestRegistry", name});
    ChildProcess installer;
    target.LaunchHost(installer, m_installer, arguments);
    return Start(installer);
}

// No script is involved here, so a version given to SetInstalledVersion does not reach this run.
InstallerRun InstallerSandbox::RunProgram(const fs::path& program, const std::vector<std::string>& arguments) const
{
    ChildProcess installer;
    ThisTarget().Launch(installer, program, arguments);
    return Start(installer);
}

InstallerRun InstallerSandbox::Start(ChildProcess& installer) const
{
    installer.environment = m_environment;
    installer.currentFolder = m_currentFolder.empty() ? Root() : m_currentFolder;
    installer.output = Root() / "stdout.txt";
    installer.errors = Root() / "stderr.txt";
    // The qualifier picks the free function; a plain Run would find the member.
    int exitStatus = ::Run(installer);
    // Standard output becomes popped and standard error becomes debugLines.
    return {exitStatus, ReadLines(installer.output), ReadLines(installer.errors)};
}

std::vector<SentReport> InstallerSandbox::Reports() const
{
    return ReadReports(Root() / "reports.txt");
}
