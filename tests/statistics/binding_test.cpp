// Where the upload library is bound from: beside the installer when the
// uploader is created, then from whatever directory the script names.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/case_table.h"
#include "tests/support/debug_lines.h"
#include "tests/support/installer_sandbox.h"

namespace {

namespace fs = std::filesystem;

struct BindingCase {
    const char* name;
    bool libraryBesideInstaller;
    // Prepares the sandbox and gives the directory the script reloads from,
    // or nothing when the script does not reload.
    std::function<std::string(InstallerSandbox&)> prepare;
    const char* outcome;
};

std::string NoReload(InstallerSandbox&)
{
    return std::string();
}

// A folder or file in folder, named so that its Windows path is length
// characters long, with end at the end of its name.
fs::path Sized(const fs::path& folder, size_t length, const std::string& end = "")
{
    const size_t name = length - WindowsPath(folder).size() - 1;
    return folder / (std::string(name - end.size(), 'x') + end);
}

const BindingCase kBindingCases[] = {
    {"beside the installer", true, NoReload, kSuccess},
    {"nothing beside the installer", false, NoReload, kNotExist},
    {"reload from a directory that has the library", false,
     [](InstallerSandbox& m) {
         m.PutUploadLibrary(m.Root() / "upload");
         return WindowsPath(m.Root() / "upload");
     },
     kSuccess},
    {"reload whose load fails keeps the binding", true,
     [](InstallerSandbox& m) { return WindowsPath(m.Root()); }, kSuccess},
    {"reload whose library lacks the entry clears the binding", true,
     [](InstallerSandbox& m) {
         m.PutLibraryWithoutEntry(m.Root() / "other");
         return WindowsPath(m.Root() / "other");
     },
     kNotExist},
    {"a loader that refuses the search flags still loads beside the installer", true,
     [](InstallerSandbox& m) {
         m.SetEnvironment("QUARVINE_NO_SEARCH_FLAGS", "1");
         return std::string();
     },
     kSuccess},
    // The path cut to fit names the installer's own folder, which has room
    // for the library's name.
    {"an installer path of 260 characters loads nothing", false,
     [](InstallerSandbox& m) {
         m.MoveInstaller(Sized(Sized(m.Root(), 200), 260, ".exe"));
         m.PutUploadLibrary(m.InstallerFolder());
         return std::string();
     },
     kNotExist},
    // The path cut to fit ends inside a folder's name, and so names its parent.
    {"an installer path past 260 characters loads nothing from a parent folder", false,
     [](InstallerSandbox& m) {
         const fs::path parent = Sized(m.Root(), 200);
         m.MoveInstaller(Sized(parent, 281) / "setup.exe");
         m.PutUploadLibrary(parent);
         return std::string();
     },
     kNotExist},
    {"reload from a directory that names a file keeps the binding", true,
     [](InstallerSandbox& m) {
         m.PutLibraryWithoutEntry(m.Root() / "other");
         return WindowsPath(m.Root() / "other" / "MBStatisticsUpload.dll");
     },
     kSuccess},
};

class FollowsTheLastLibraryThatLoaded : public ::testing::TestWithParam<BindingCase> {};

TEST_P(FollowsTheLastLibraryThatLoaded, Row)
{
    const BindingCase& c = GetParam();
    InstallerSandbox sandbox;
    if (c.libraryBesideInstaller)
        sandbox.PutUploadLibrary(sandbox.InstallerFolder());
    const std::string directory = c.prepare(sandbox);
    std::vector<std::string> script = {"Quarvine::Init"};
    // The module writes the installer's path as far as its buffer holds it.
    std::vector<std::string> expected = {kInit, kMarker, sandbox.InstallerPath().substr(0, 259)};
    if (!directory.empty()) {
        script.push_back("Quarvine::RefreshUploadStatistics \"" + directory + "\"");
        expected.insert(expected.end(), {kMarker, directory});
    }
    script.push_back("Quarvine::UploadStatistics 9");
    expected.insert(expected.end(), {"9@@UploadStatistics@@", c.outcome});

    InstallerRun run = sandbox.Run(script);

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.debugLines, expected);
    EXPECT_EQ(sandbox.Reports().size(), c.outcome == kSuccess ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Binding, FollowsTheLastLibraryThatLoaded,
                         ::testing::ValuesIn(kBindingCases), RowName<BindingCase>);

TEST(Binding, AnOverlongDirectoryIsCutByThePopAndLoadsNothing)
{
    InstallerSandbox sandbox;
    sandbox.PutUploadLibrary(sandbox.InstallerFolder());
    sandbox.PutLibraryWithoutEntry(sandbox.Root() / "other");
    std::string directory = WindowsPath(sandbox.Root() / "other");
    directory += std::string(300, '\\');

    InstallerRun run = sandbox.Run(
        {"Quarvine::Init", "Quarvine::RefreshUploadStatistics \"" + directory + "\"", "Quarvine::UploadStatistics 9"});

    ASSERT_EQ(run.debugLines.size(), 7u);
    EXPECT_EQ(run.debugLines[4], directory.substr(0, 259));
    EXPECT_EQ(run.debugLines[6], kSuccess);
}

}  // namespace
