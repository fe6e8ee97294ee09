// A fresh machine for one installer run: a temporary folder with the
// installer (the stand-in host, copied), a roaming folder for APPDATA, a
// registry root, and the stand-in upload library's record of reports.
// Every run is a new process, so process-wide state starts fresh.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

// A Linux path as the module sees it: backslashes for slashes.
std::string WindowsPath(const std::filesystem::path& path);

struct RunResult {
    int exitStatus;
    std::vector<std::string> debugLines;
    std::vector<std::string> output;
};

class InstallerMachine {
public:
    InstallerMachine();

    const std::filesystem::path& Root() const { return m_root.Path(); }
    std::filesystem::path InstallerFolder() const { return Root() / "installer"; }
    std::filesystem::path RoamingFolder() const { return Root() / "roaming"; }

    // Copies the stand-in upload library (or one without its entry) into folder.
    void PutUploadLibrary(const std::filesystem::path& folder) const;
    void PutLibraryWithoutEntry(const std::filesystem::path& folder) const;
    void SetInstalledVersion(const std::string& bytes) const;
    void SetEnvironment(const std::string& name, const std::string& value) { m_environment[name] = value; }

    // Runs the script lines as one installer section.
    RunResult Run(const std::vector<std::string>& lines) const;

    // The reports the upload library received, each as its nine fields.
    std::vector<std::vector<std::string>> Reports() const;

private:
    TempDir m_root;
    std::map<std::string, std::string> m_environment;
};
