// Where the upload library is bound from: beside the installer when the
// uploader is created, then from whatever directory the script names with
// RefreshUploadStatistics, and only from a full path. Each row is a fresh
// installer that reports once; a library planted where a refused directory
// text, read relative, would lead (the installer's folder and the current
// folder, the first two of the library search) would take the report.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "tests/support/case_table.h"
#include "tests/support/debug_lines.h"
#include "tests/support/installer_sandbox.h"

namespace {

namespace fs = std::filesystem;

struct BindingCase {
    const char* name;
    bool libraryBesideInstaller;
    // Prepares the sandbox, whose current folder is given, and gives the
    // directory the script binds from, or nothing when the script does not bind.
    std::function<std::optional<std::string>(InstallerSandbox&, const fs::path&)> prepare;
    const char* outcome;
};

std::optional<std::string> NoBind(InstallerSandbox&, const fs::path&)
{
    return std::nullopt;
}

// A folder or file in folder, named so that its Windows path is length
// characters long, with end at the end of its name.
fs::path Sized(const fs::path& folder, size_t length, const std::string& end = "")
{
    const size_t name = length - WindowsPath(folder).size() - 1;
    return folder / (std::string(name - end.size(), 'x') + end);
}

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

const BindingCase kBindingCases[] = {
    {"beside the installer", true, NoBind, kSuccess},
    {"nothing beside the installer", false, NoBind, kNotExist},
    {"a loader that refuses the search flags still loads beside the installer", true,
     [](InstallerSandbox& m, const fs::path&) {
         m.SetEnvironment("QUARVINE_NO_SEARCH_FLAGS", "1");
         return std::nullopt;
     },
     kSuccess},
    // The path cut to fit names the installer's own folder, which has room
    // for the library's name.
    {"an installer path of 260 characters loads nothing", false,
     [](InstallerSandbox& m, const fs::path&) {
         m.MoveInstaller(Sized(Sized(m.Root(), 200), 260, ".exe"));
         m.PutUploadLibrary(m.InstallerFolder());
         return std::nullopt;
     },
     kNotExist},
    // The path cut to fit ends inside a folder's name, and so names its parent.
    {"an installer path past 260 characters loads nothing from a parent folder", false,
     [](InstallerSandbox& m, const fs::path&) {
         const fs::path parent = Sized(m.Root(), 200);
         m.MoveInstaller(Sized(parent, 281) / "setup.exe");
         m.PutUploadLibrary(parent);
         return std::nullopt;
     },
     kNotExist},

    {"bind from a full path with a drive that has the library", false,
     [](InstallerSandbox& m, const fs::path&) -> std::optional<std::string> {
         m.PutUploadLibrary(m.Root() / "upload");
         return WindowsPath(m.Root() / "upload");
     },
     kSuccess},
    {"a bind whose load fails keeps the binding", true,
     [](InstallerSandbox& m, const fs::path&) -> std::optional<std::string> { return WindowsPath(m.Root()); },
     kSuccess},
    {"a bind whose library lacks the entry clears the binding", true,
     [](InstallerSandbox& m, const fs::path&) -> std::optional<std::string> {
         m.PutLibraryWithoutEntry(m.Root() / "other");
         return WindowsPath(m.Root() / "other");
     },
     kNotExist},
    {"a bind from a directory that names a file keeps the binding", true,
     [](InstallerSandbox& m, const fs::path&) -> std::optional<std::string> {
         m.PutLibraryWithoutEntry(m.Root() / "other");
         return WindowsPath(m.Root() / "other" / "MBStatisticsUpload.dll");
     },
     kSuccess},
    // The pop cuts the text to 259 characters, which name no library.
    {"an overlong directory is cut by the pop and loads nothing", true,
     [](InstallerSandbox& m, const fs::path&) -> std::optional<std::string> {
         m.PutLibraryWithoutEntry(m.Root() / "other");
         return WindowsPath(m.Root() / "other") + std::string(300, '\\');
     },
     kSuccess},

    // Directory texts that are no full path.
    {"an empty text", false,
     [](InstallerSandbox& m, const fs::path& current) -> std::optional<std::string> {
         m.PutUploadLibrary(current);
         return std::string();
     },
     kNotExist},
    {"a folder name", false,
     [](InstallerSandbox& m, const fs::path& current) -> std::optional<std::string> {
         m.PutUploadLibrary(current / "planted");
         m.PutUploadLibrary(m.InstallerFolder() / "planted");
         return std::string("planted");
     },
     kNotExist},
    {"a refused folder name keeps the binding", true,
     [](InstallerSandbox& m, const fs::path& current) -> std::optional<std::string> {
         m.PutLibraryWithoutEntry(current / "planted");
         m.PutLibraryWithoutEntry(m.InstallerFolder() / "planted");
         return std::string("planted");
     },
     kSuccess},
    // The append drops a leading "..\": what is left reads from the root
    // or from the current folder.
    {"a path up from the current folder", false,
     [](InstallerSandbox& m, const fs::path& current) -> std::optional<std::string> {
         const fs::path up = m.Root() / "up";
         for (const fs::path& folder : {up, current / up.relative_path(), m.Root() / up.relative_path()})
             m.PutUploadLibrary(folder);
         return "..\\" + WithoutDrive(WindowsPath(up)).substr(1);
     },
     kNotExist},
    {"a path relative to the current folder of a drive", false,
     [](InstallerSandbox& m, const fs::path& current) -> std::optional<std::string> {
         m.PutUploadLibrary(current / "x");
         return DriveRelative(current);
     },
     kNotExist},
    {"a path from the root of the current drive", false,
     [](InstallerSandbox& m, const fs::path&) -> std::optional<std::string> {
         m.PutUploadLibrary(m.Root() / "rooted");
         return WithoutDrive(WindowsPath(m.Root() / "rooted"));
     },
     kNotExist},
    {"a relative path with a folder", false,
     [](InstallerSandbox& m, const fs::path& current) -> std::optional<std::string> {
         m.PutUploadLibrary(current / "x" / "y");
         m.PutUploadLibrary(m.InstallerFolder() / "x" / "y");
         return std::string("x\\y");
     },
     kNotExist},
};

class FollowsTheLastLibraryThatLoaded : public ::testing::TestWithParam<BindingCase> {};

TEST_P(FollowsTheLastLibraryThatLoaded, Row)
{
    const BindingCase& c = GetParam();
    InstallerSandbox sandbox;
    const fs::path current = sandbox.Root() / "current";
    fs::create_directories(current);
    sandbox.SetCurrentFolder(current);
    if (c.libraryBesideInstaller)
        sandbox.PutUploadLibrary(sandbox.InstallerFolder());
    const std::optional<std::string> directory = c.prepare(sandbox, current);
    std::vector<std::string> script = {"Quarvine::Init"};
    // The module writes each path as far as its buffer holds it.
    std::vector<std::string> expected = {kInit, kMarker, sandbox.InstallerPath().substr(0, 259)};
    if (directory) {
        script.push_back("Quarvine::RefreshUploadStatistics \"" + *directory + "\"");
        expected.insert(expected.end(), {kMarker, directory->substr(0, 259)});
    }
    script.push_back("Quarvine::UploadStatistics 9");
    expected.insert(expected.end(), {"9@@UploadStatistics@@", c.outcome});

    InstallerRun run = sandbox.Run(script);

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.debugLines, expected);
    EXPECT_EQ(sandbox.Reports().size(), c.outcome == kSuccess ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Binding, FollowsTheLastLibraryThatLoaded, ::testing::ValuesIn(kBindingCases),
                         RowName<BindingCase>);

}  // namespace
