// Where the upload library is bound from: beside the installer when the
// uploader is created, then from whatever directory the script names.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/case_table.h"
#include "tests/support/debug_lines.h"
#include "tests/support/installer_machine.h"

namespace {

struct BindingCase {
    const char* name;
    bool libraryBesideInstaller;
    // Prepares the machine and gives the directory the script reloads from,
    // or nothing when the script does not reload.
    std::function<std::string(const InstallerMachine&)> prepare;
    const char* outcome;
};

std::string NoReload(const InstallerMachine&)
{
    return std::string();
}

const BindingCase kBindingCases[] = {
    {"beside the installer", true, NoReload, kSuccess},
    {"nothing beside the installer", false, NoReload, kNotExist},
    {"reload from a directory that has the library", false,
     [](const InstallerMachine& m) {
         m.PutUploadLibrary(m.Root() / "upload");
         return WindowsPath(m.Root() / "upload");
     },
     kSuccess},
    {"reload whose load fails keeps the binding", true,
     [](const InstallerMachine& m) { return WindowsPath(m.Root()); }, kSuccess},
    {"reload whose library lacks the entry clears the binding", true,
     [](const InstallerMachine& m) {
         m.PutLibraryWithoutEntry(m.Root() / "other");
         return WindowsPath(m.Root() / "other");
     },
     kNotExist},
    {"reload from a directory that names a file keeps the binding", true,
     [](const InstallerMachine& m) {
         m.PutLibraryWithoutEntry(m.Root() / "other");
         return WindowsPath(m.Root() / "other" / "MBStatisticsUpload.dll");
     },
     kSuccess},
};

class FollowsTheLastLibraryThatLoaded : public ::testing::TestWithParam<BindingCase> {};

TEST_P(FollowsTheLastLibraryThatLoaded, Row)
{
    const BindingCase& c = GetParam();
    InstallerMachine machine;
    if (c.libraryBesideInstaller)
        machine.PutUploadLibrary(machine.InstallerFolder());
    const std::string directory = c.prepare(machine);
    std::vector<std::string> script = {"Quarvine::Init"};
    std::vector<std::string> expected = {kInit, kMarker,
                                         machine.InstallerPath()};
    if (!directory.empty()) {
        script.push_back("Quarvine::RefreshUploadStatistics \"" + directory + "\"");
        expected.insert(expected.end(), {kMarker, directory});
    }
    script.push_back("Quarvine::UploadStatistics 9");
    expected.insert(expected.end(), {"9@@UploadStatistics@@", c.outcome});

    InstallerRun run = machine.Run(script);

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.debugLines, expected);
    EXPECT_EQ(machine.Reports().size(), c.outcome == kSuccess ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Binding, FollowsTheLastLibraryThatLoaded,
                         ::testing::ValuesIn(kBindingCases), RowName<BindingCase>);

TEST(Binding, AnOverlongDirectoryIsCutByThePopAndLoadsNothing)
{
    InstallerMachine machine;
    machine.PutUploadLibrary(machine.InstallerFolder());
    machine.PutLibraryWithoutEntry(machine.Root() / "other");
    std::string directory = WindowsPath(machine.Root() / "other");
    directory += std::string(300, '\\');

    InstallerRun run = machine.Run(
        {"Quarvine::Init", "Quarvine::RefreshUploadStatistics \"" + directory + "\"", "Quarvine::UploadStatistics 9"});

    ASSERT_EQ(run.debugLines.size(), 7u);
    EXPECT_EQ(run.debugLines[4], directory.substr(0, 259));
    EXPECT_EQ(run.debugLines[6], kSuccess);
}

}  // namespace
