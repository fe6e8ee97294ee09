// RefreshUploadStatistics loads only from a full path. Each case is a fresh
// installer with no upload library beside it and a good one planted
// wherever the directory text, read relative, would lead: the installer's
// folder and the current folder, the first two of the library search. A
// planted copy that loaded would take the report.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/case_table.h"
#include "tests/support/debug_lines.h"
#include "tests/support/installer_sandbox.h"

namespace fs = std::filesystem;

namespace {

// Without its drive, the same folder on the current drive: "\tmp\x".
std::string WithoutDrive(const std::string& path)
{
    return path.size() > 1 && path[1] == ':' ? path.substr(2) : path;
}

// "C:x" names x in the current folder of drive C: take the current folder's own drive.
std::string DriveRelative(const fs::path& current)
{
    const std::string path = WindowsPath(current);
    return (path.size() > 1 && path[1] == ':' ? path.substr(0, 2) : "C:") + "x";
}

struct ReloadCase {
    const char* name;
    // Plants libraries on the sandbox, whose current folder is given, and
    // gives the directory text.
    std::function<std::string(InstallerSandbox&, const fs::path&)> prepare;
    const char* outcome;
};

const ReloadCase kReloadCases[] = {
    {"an empty text",
     [](InstallerSandbox& m, const fs::path& current) {
         m.PutUploadLibrary(current);
         return std::string();
     },
     kNotExist},
    {"a folder name",
     [](InstallerSandbox& m, const fs::path& current) {
         m.PutUploadLibrary(current / "planted");
         m.PutUploadLibrary(m.InstallerFolder() / "planted");
         return std::string("planted");
     },
     kNotExist},
    // The append drops a leading "..\": what is left reads from the root
    // or from the current folder.
    {"a path up from the current folder",
     [](InstallerSandbox& m, const fs::path& current) {
         const fs::path up = m.Root() / "up";
         for (const fs::path& folder : {up, current / up.relative_path(), m.Root() / up.relative_path()})
             m.PutUploadLibrary(folder);
         return "..\\" + WithoutDrive(WindowsPath(up)).substr(1);
     },
     kNotExist},
    {"a path relative to the current folder of a drive",
     [](InstallerSandbox& m, const fs::path& current) {
         m.PutUploadLibrary(current / "x");
         return DriveRelative(current);
     },
     kNotExist},
    {"a path from the root of the current drive",
     [](InstallerSandbox& m, const fs::path&) {
         m.PutUploadLibrary(m.Root() / "rooted");
         return WithoutDrive(WindowsPath(m.Root() / "rooted"));
     },
     kNotExist},
    {"a relative path with a folder",
     [](InstallerSandbox& m, const fs::path& current) {
         m.PutUploadLibrary(current / "x" / "y");
         m.PutUploadLibrary(m.InstallerFolder() / "x" / "y");
         return std::string("x\\y");
     },
     kNotExist},
    {"a full path with a drive",
     [](InstallerSandbox& m, const fs::path&) {
         m.PutUploadLibrary(m.Root() / "upload");
         return WindowsPath(m.Root() / "upload");
     },
     kSuccess},
};

class LoadsOnlyFromAFullPath : public ::testing::TestWithParam<ReloadCase> {};

TEST_P(LoadsOnlyFromAFullPath, Row)
{
    const ReloadCase& c = GetParam();
    InstallerSandbox sandbox;
    const fs::path current = sandbox.Root() / "current";
    fs::create_directories(current);
    sandbox.SetCurrentFolder(current);
    const std::string directory = c.prepare(sandbox, current);

    InstallerRun run = sandbox.Run({"Quarvine::Init", "Quarvine::RefreshUploadStatistics \"" + directory + "\"",
                                    "Quarvine::UploadStatistics 9"});

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.debugLines, (std::vector<std::string>{kInit, kMarker, sandbox.InstallerPath(), kMarker,
                                                        directory, "9@@UploadStatistics@@", c.outcome}));
    EXPECT_EQ(sandbox.Reports().size(), c.outcome == kSuccess ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Reload, LoadsOnlyFromAFullPath,
                         ::testing::ValuesIn(kReloadCases), RowName<ReloadCase>);

// A refused directory leaves the library found beside the installer bound,
// with a copy without the entry where the text would lead.
TEST(Reload, ARefusedDirectoryKeepsTheBinding)
{
    InstallerSandbox sandbox;
    sandbox.PutUploadLibrary(sandbox.InstallerFolder());
    const fs::path current = sandbox.Root() / "current";
    sandbox.PutLibraryWithoutEntry(current / "planted");
    sandbox.PutLibraryWithoutEntry(sandbox.InstallerFolder() / "planted");
    sandbox.SetCurrentFolder(current);

    InstallerRun run = sandbox.Run(
        {"Quarvine::Init", "Quarvine::RefreshUploadStatistics planted", "Quarvine::UploadStatistics 9"});

    EXPECT_EQ(run.debugLines, (std::vector<std::string>{kInit, kMarker, sandbox.InstallerPath(), kMarker, "planted",
                                                        "9@@UploadStatistics@@", kSuccess}));
    EXPECT_EQ(sandbox.Reports().size(), 1u);
}

}  // namespace
