// A fresh sandbox for one installer run: a temporary folder with the
// installer (the stand-in host, copied as setup.exe), a roaming folder for APPDATA,
// the installed version in the registry, and the file of the reports the
// stand-in upload library received. Every run is a new process, so process-wide state
// starts fresh.
//
// The same case runs on every target (tests/support/target.h): the stand-in host
// of the target with its module, registry and clock.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/reports.h"
#include "tests/support/target.h"
#include "tests/support/temp_dir.h"

struct InstallerRun {
    int exitStatus;  // the exit code, or -1 when the process did not exit
    std::vector<std::string> popped;
    std::vector<std::string> debugLines;
};

class InstallerSandbox {
public:
    InstallerSandbox();
    ~InstallerSandbox();
    InstallerSandbox(const InstallerSandbox&) = delete;
    InstallerSandbox& operator=(const InstallerSandbox&) = delete;

    const std::filesystem::path& Root() const { return m_root.Path(); }
    std::filesystem::path InstallerFolder() const { return m_installer.parent_path(); }
    std::filesystem::path RoamingFolder() const { return Root() / "roaming"; }
    // The installer's full path in Windows form.
    std::string InstallerPath() const { return WindowsPath(m_installer); }
    // Moves the installer to path (Root() / "installer" / "setup.exe" until then).
    void MoveInstaller(const std::filesystem::path& path);
    // The date a report made now carries.
    std::string Today() const;
    // Sets the installer's local clock to moment, "YYYY-MM-DD HH:MM", as it
    // starts; Today() is then that date.
    void SetLocalTime(const std::string& moment);

    // Copies the stand-in upload library (or one without its entry) into folder.
    void PutUploadLibrary(const std::filesystem::path& folder) const;
    void PutLibraryWithoutEntry(const std::filesystem::path& folder) const;
    // The installed version the installer finds in the registry: none unless
    // set, whatever an earlier installer on the target wrote.
    void SetInstalledVersion(const std::string& bytes) { m_installedVersion = bytes; }
    // The installer's current folder (Root() unless set) and other environment.
    void SetCurrentFolder(const std::filesystem::path& folder) { m_currentFolder = folder; }
    void SetEnvironment(const std::string& name, const std::string& value) { m_environment[name] = value; }
    // The installer's APPDATA (the roaming folder unless set).
    void SetAppData(const std::string& value) { m_appData = value; }
    // Starts the installer from the root of a drive of its own, Root() /
    // "drive", so that a path rooted without a drive lands there; false on
    // a target whose only drive has the Linux root at its top.
    bool StartFromOwnDrive();

    // Runs the section or function called name of the script text, with
    // the stand-in host's options before the module's path.
    InstallerRun RunScript(const std::string& script, const std::string& name,
                           const std::vector<std::string>& options = {}) const;
    // Runs the lines as the body of one installer section.
    InstallerRun Run(const std::vector<std::string>& lines) const;
    // Runs a program of this target with its arguments, as the installer
    // runs: in the sandbox's environment, under Wine through the debugger.
    InstallerRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments) const;

    // The reports the upload library received.
    std::vector<SentReport> Reports() const;

private:
    std::string RegistryFunction() const;
    InstallerRun Start(ChildProcess& installer) const;

    TempDir m_root;
    std::filesystem::path m_installer;
    std::filesystem::path m_currentFolder;
    Environment m_environment;
    std::string m_appData;
    std::string m_installedVersion;
    std::string m_today;
    std::filesystem::path m_driveLink;
};
