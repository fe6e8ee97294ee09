// quarvine-host run as an installer runs: a fresh process from a copy in its
// own installer folder, with a temporary roaming folder, registry root and
// record of reports, a clock set to 2026-03-07 10:00 UTC, and its popped
// values and debugger lines kept apart.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

struct HostRun {
    int exitStatus;
    std::vector<std::string> popped;
    std::vector<std::string> debugLines;
};

class HostRunner {
public:
    HostRunner();

    const std::filesystem::path& Root() const { return m_root.Path(); }
    std::filesystem::path InstallerFolder() const { return Installer().parent_path(); }
    // The installer's path as the module's debugger line shows it.
    std::string InstallerPath() const;
    void PutUploadLibrary(const std::filesystem::path& folder) const;

    // Runs the section or function called name of the script text.
    HostRun Run(const std::string& script, const std::string& name,
                const std::vector<std::string>& options = {}) const;

    // The reports the upload library received, each as its nine fields.
    std::vector<std::vector<std::string>> Reports() const;

private:
    std::filesystem::path Installer() const { return m_root.Path() / "installer" / "setup"; }

    TempDir m_root;
};
