// The example installer that makensis compiles, run as it is, with the
// package's include file: the installer, then the uninstaller from a folder
// of its own, each reporting through the copy of the upload library that it
// unpacks into its plug-ins folder (put there for the host, which unpacks
// nothing).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/debug_lines.h"
#include "tests/support/installer_sandbox.h"

namespace {

typedef std::vector<std::string> Lines;

std::string Example()
{
    std::ifstream file(QUARVINE_EXAMPLE_PATH, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The host's options for a run of the example: where Quarvine.nsh is, $INSTDIR and $PLUGINSDIR.
Lines ExampleOptions(const std::string& installDir, const std::string& pluginsDir)
{
    return {"--include-dir", ThisTarget().ArgumentPath(QUARVINE_INCLUDE_DIR), "--var", "INSTDIR=" + installDir,
            "--var", "PLUGINSDIR=" + pluginsDir};
}

TEST(Example, InstallsAndUninstallsThroughTheStandInHost)
{
    InstallerSandbox installer;
    const std::string installDir = WindowsPath(installer.Root() / "Vestrel");
    const std::string pluginsDir = WindowsPath(installer.Root() / "plugins");
    installer.PutUploadLibrary(installer.Root() / "plugins");

    InstallerRun install = installer.RunScript(Example(), "Install", ExampleOptions(installDir, pluginsDir));

    // The installer wrote the version before its second report, which reads it.
    EXPECT_EQ(install.exitStatus, 0);
    EXPECT_EQ(install.debugLines, (Lines{kInit, "SetCurrVersion", kMarker, installer.InstallerPath(),
                                         "2.1.0.5SetNewVersion", kMarker, pluginsDir,
                                         "1@@UploadStatistics@@", kSuccess, "2@@UploadStatistics@@", kSuccess}));
    EXPECT_EQ(installer.Reports(),
              Dated({Expected("1", "", "2.1.0.5", "0", ""), Expected("2", "2.1.0.5", "2.1.0.5", "0", "")},
                    installer.Today()));

    InstallerSandbox uninstaller;
    const std::string appDir = WindowsPath(uninstaller.Root() / "Vestrel");
    const std::string uninstallPluginsDir = WindowsPath(uninstaller.Root() / "plugins");
    uninstaller.PutUploadLibrary(uninstaller.Root() / "plugins");

    InstallerRun uninstall =
        uninstaller.RunScript(Example(), "Uninstall", ExampleOptions(appDir, uninstallPluginsDir));

    EXPECT_EQ(uninstall.exitStatus, 0);
    EXPECT_EQ(uninstall.debugLines,
              (Lines{kInit, "2.1.0.5SetCurrVersion", kMarker, uninstaller.InstallerPath(), "SetNewVersion", kMarker,
                     uninstallPluginsDir, "1@@UploadUninstallStart@@manual", kSuccess, "4@@UploadStatistics@@",
                     kSuccess}));
    EXPECT_EQ(uninstaller.Reports(),
              Dated({Expected("3", "2.1.0.5", "", "1", "manual"), Expected("4", "2.1.0.5", "", "0", "")},
                    uninstaller.Today()));
}

}  // namespace
