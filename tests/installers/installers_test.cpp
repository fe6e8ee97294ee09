// Real installers, compiled by makensis against the DLL just built and run
// silently under Wine, the uninstaller after the installer that wrote it.
// Each is checked by the exact lines a debugger receives, the reports the
// upload library got, the registry, userdata.ini and the exit codes.
#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>

#include <fstream>
#include <regex>

#include "tests/support/case_table.h"
#include "tests/support/child_process.h"
#include "tests/support/debug_lines.h"
#include "tests/support/file_bytes.h"
#include "tests/support/installer_sandbox.h"
#include "tests/support/placeholders.h"
#include "tests/support/wine.h"

namespace {

namespace fs = std::filesystem;
typedef std::vector<std::string> Lines;

const char kVersionKey[] = "Software\\Marrowby Network\\Vestrel";
const char kTemporaryCopy[] = "@copy";  // the path of the uninstaller's temporary copy of itself
// What Versions.nsi writes.
const Lines kVersionsLines = {kInit, kMarker, kInstallerMark, "7@@UploadUninstallStart@@kept apart ✓", kSuccess,
                              "1@@UploadStatistics@@", kSuccess};

class Installers : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all(UserDataFolder());
        m_sandbox.PutUploadLibrary(m_sandbox.InstallerFolder());
    }

    // The program's sandbox starts without the installed version, and each
    // test leaves it so: one that set the version, or failed while an
    // installer may have left it, removes it.
    void TearDown() override
    {
        if (m_versionSet || HasFailure())
            DeleteHklmKey(kVersionKey);
    }

    void SetInstalledVersion(const std::string& text)
    {
        SetHklmValue(kVersionKey, "Version", Utf16Value(text));
        m_versionSet = true;
    }

    static fs::path UserDataFolder() { return WineRoamingFolder() / "Vestrel"; }
    // Where the installers install: $INSTDIR.
    fs::path App() const { return m_sandbox.Root() / "app"; }
    std::string AppFolder() const { return WindowsPath(App()); }

    // Compiles script into the installer's folder, with the plug-in in
    // plugins and the defines given; the installer's path.
    fs::path Compile(const fs::path& script, const std::string& outFile, const fs::path& plugins = WindowsBuildFile("."),
                     const std::vector<std::string>& defines = {}) const
    {
        ChildProcess makensis;
        makensis.arguments = {"makensis", "-WX", "-V2", "-NOCD"};
        makensis.arguments.insert(makensis.arguments.end(), defines.begin(), defines.end());
        makensis.arguments.insert(makensis.arguments.end(),
                                  {"-X!addplugindir /x86-unicode \"" + plugins.string() + "\"",
                                   "-X!addincludedir \"" QUARVINE_INCLUDE_DIR "\"", script.string()});
        makensis.currentFolder = m_sandbox.InstallerFolder();
        makensis.output = m_sandbox.Root() / "makensis.txt";
        EXPECT_EQ(::Run(makensis), 0) << script << ":\n" << ReadBytes(makensis.output);
        return m_sandbox.InstallerFolder() / outFile;
    }

    // That file's Authenticode signature verifies against the tests'
    // throwaway certificate authority.
    void ExpectSigned(const fs::path& file) const
    {
        ChildProcess verify;
        verify.arguments = {"osslsigncode", "verify", "-CAfile", QUARVINE_TEST_SIGNING "/ca.pem", "-in", file.string()};
        verify.output = m_sandbox.Root() / "verify.txt";
        EXPECT_EQ(::Run(verify), 0) << file << ":\n" << ReadBytes(verify.output);
    }

    // Lines as expected, with the installer's own path and the temporary
    // copy's (any ~nsu folder) in place of their marks, each as a debugger
    // receives it under Wine: in the ANSI code page.
    void ExpectLines(const Lines& actual, const Lines& expected, const fs::path& installer) const
    {
        const Lines texts = Placed(expected, {{kInstallerMark, WindowsPath(installer)}});
        const Lines received = ThroughAnsiCodePage(texts);
        ASSERT_EQ(received.size(), expected.size());
        ASSERT_EQ(actual.size(), expected.size()) << ::testing::PrintToString(actual);
        for (size_t i = 0; i < expected.size(); ++i) {
            if (expected[i] == kTemporaryCopy)
                EXPECT_TRUE(std::regex_search(actual[i], std::regex(R"(\\~nsu[^\\]*\.tmp\\[^\\]+\.exe$)")))
                    << actual[i];
            else
                EXPECT_EQ(actual[i], received[i]) << "written as " << texts[i];
        }
    }

    // Puts the upload library that needs a DLL of its own into library's
    // folder, and that DLL into each of helper's folders.
    static void PutLibraryWithItsOwnDll(const std::vector<fs::path>& library, const std::vector<fs::path>& helper)
    {
        const auto put = [](const std::vector<fs::path>& folders, const char* file) {
            for (const fs::path& folder : folders) {
                fs::create_directories(folder);
                fs::copy_file(WindowsBuildFile(std::string("tests/installers/own-dlls/") + file), folder / file,
                              fs::copy_options::overwrite_existing);
            }
        };
        put(library, "MBStatisticsUpload.dll");
        put(helper, "UploadHelper.dll");
    }

    SentReport Report(const char* kind, const char* current, const char* next, const char* value,
                      const char* text) const
    {
        return Expected(kind, current, next, value, text, m_sandbox.Today());
    }

    InstallerSandbox m_sandbox;
    bool m_versionSet = false;
};

// The example as shipped, with Quarvine.nsh's macros, and the same script
// with each macro written as the direct call it stands for: both report the
// same, line for line. The first is signed, with its /D defines, around the
// signed release's plug-in: the installer and the uninstaller it writes
// verify, and a signature changes nothing the plug-in does.
struct ExampleScript {
    const char* name;
    bool directCalls;
    bool signedWithPlugin;
};

class TheExample : public Installers, public ::testing::WithParamInterface<ExampleScript> {
protected:
    fs::path Script() const
    {
        if (!GetParam().directCalls)
            return QUARVINE_EXAMPLE_PATH;
        std::ifstream example(QUARVINE_EXAMPLE_PATH, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(example)), std::istreambuf_iterator<char>());
        const fs::path script = m_sandbox.Root() / "ExampleDirectCalls.nsi";
        std::ofstream(script, std::ios::binary) << std::regex_replace(text, std::regex(R"(\$\{Quarvine\.(\w+)\})"),
                                                                      "Quarvine::$1");
        return script;
    }
};

TEST_P(TheExample, InstallsAndUninstalls)
{
    const bool sign = GetParam().signedWithPlugin;
    const fs::path signedPlugins = QUARVINE_TEST_SIGNING "/release/Plugins/x86-unicode";
    const fs::path installer =
        sign ? Compile(Script(), "VestrelSetup.exe", signedPlugins,
                       {"-DSIGN_PKCS12=" QUARVINE_TEST_SIGNING "/signer.p12",
                        "-DSIGN_PASSWORD_FILE=" QUARVINE_TEST_SIGNING "/password"})
             : Compile(Script(), "VestrelSetup.exe");
    if (sign) {
        ExpectSigned(signedPlugins / "Quarvine.dll");
        ExpectSigned(installer);
    }

    InstallerRun install = m_sandbox.RunProgram(installer, {"/S", "/D=" + AppFolder()});

    EXPECT_EQ(install.exitStatus, 0);
    ExpectLines(install.debugLines,
                {kInit, "SetCurrVersion", kMarker, kInstallerMark, "2.1.0.5SetNewVersion", "1@@UploadStatistics@@",
                 kSuccess, kMarker, AppFolder(), "2@@UploadStatistics@@", kSuccess},
                installer);
    EXPECT_EQ(ReadHklmText(kVersionKey, "Version"), "2.1.0.5");
    // The first report rolled the record of user 0 over to today.
    std::ifstream file(UserDataFolder() / "userdata" / "userdata.ini", std::ios::binary);
    const std::string record((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    time_t now = time(nullptr);
    struct tm today;
    gmtime_r(&now, &today);
    EXPECT_NE(record.find("[0]"), std::string::npos) << record;
    EXPECT_NE(record.find("Day=" + std::to_string(today.tm_mday)), std::string::npos) << record;
    EXPECT_NE(record.find("Year=" + std::to_string(today.tm_year)), std::string::npos) << record;
    EXPECT_NE(record.find("UseTime=0"), std::string::npos) << record;

    const fs::path uninstaller = App() / "Uninstall.exe";
    if (sign)
        ExpectSigned(uninstaller);
    InstallerRun uninstall = m_sandbox.RunProgram(uninstaller, {"/S"});

    EXPECT_EQ(uninstall.exitStatus, 0);
    ExpectLines(uninstall.debugLines,
                {kInit, "2.1.0.5SetCurrVersion", kMarker, kTemporaryCopy, "SetNewVersion", kMarker, AppFolder(),
                 "1@@UploadUninstallStart@@manual", kSuccess, "4@@UploadStatistics@@", kSuccess},
                uninstaller);
    EXPECT_EQ(ReadHklmText(kVersionKey, "Version"), "");
    EXPECT_EQ(m_sandbox.Reports(),
              (std::vector<SentReport>{Report("1", "", "2.1.0.5", "0", ""), Report("2", "2.1.0.5", "2.1.0.5", "0", ""),
                                  Report("3", "2.1.0.5", "", "1", "manual"), Report("4", "2.1.0.5", "", "0", "")}));
}

const ExampleScript kExampleScripts[] = {{"with the macros, signed", false, true}, {"with direct calls", true, false}};

INSTANTIATE_TEST_SUITE_P(Installers, TheExample, ::testing::ValuesIn(kExampleScripts), RowName<ExampleScript>);

TEST_F(Installers, TakeTheInstalledVersionAndLeaveTheScriptsOwnEntry)
{
    SetInstalledVersion("2.0.0.9");
    const fs::path installer = Compile(QUARVINE_SCENARIOS "/Versions.nsi", "Versions.exe");

    InstallerRun run = m_sandbox.RunProgram(installer, {"/S"});

    // 9 would say the entry below the arguments was taken.
    EXPECT_EQ(run.exitStatus, 0);
    ExpectLines(run.debugLines, kVersionsLines, installer);
    EXPECT_EQ(m_sandbox.Reports(), (std::vector<SentReport>{Report("3", "2.0.0.9", "", "7", "kept apart ✓"),
                                                       Report("1", "2.0.0.9", "", "0", "")}));
}

// A program of the system's own that the installer starts and that never
// exits, as Wine's desktop process does where Wine starts it: the installer
// still ends, with its lines, and leaves it running.
TEST_F(Installers, EndThoughTheyLeaveASystemProgramRunning)
{
    fs::copy_file(WindowsBuildFile("tests/installers/linger/linger.exe"), WineWindowsFolder() / "linger.exe",
                  fs::copy_options::overwrite_existing);
    const fs::path installer = Compile(QUARVINE_SCENARIOS "/Lingers.nsi", "Lingers.exe");

    InstallerRun run = m_sandbox.RunProgram(installer, {"/S"});

    const std::vector<int> lingering = WineProcesses("linger.exe");
    for (int process : lingering)
        kill(process, SIGKILL);
    EXPECT_FALSE(lingering.empty()) << "the installer's program of the system's own is not running";
    EXPECT_EQ(run.exitStatus, 0);
    ExpectLines(run.debugLines, {kInit, kMarker, kInstallerMark, "1@@UploadStatistics@@", kSuccess}, installer);
}

// A library's own DLL is found beside the library, wherever the library is
// loaded from, and nowhere else: not in the installer's folder, not in the
// current folder. The installer reports with what lies beside it, then from
// $INSTDIR; its uninstaller, from a temporary copy, from $INSTDIR.
class OwnDlls : public Installers {
protected:
    void RunAndExpect(const char* outcome)
    {
        const fs::path installer = Compile(QUARVINE_SCENARIOS "/OwnDlls.nsi", "OwnDlls.exe");
        const fs::path uninstaller = App() / "Uninstall.exe";

        InstallerRun install = m_sandbox.RunProgram(installer, {"/S", "/D=" + AppFolder()});
        InstallerRun uninstall = m_sandbox.RunProgram(uninstaller, {"/S"});

        EXPECT_EQ(install.exitStatus, 0);
        ExpectLines(install.debugLines,
                    {kInit, kMarker, kInstallerMark, "1@@UploadStatistics@@", outcome, kMarker, AppFolder(),
                     "2@@UploadStatistics@@", outcome},
                    installer);
        EXPECT_EQ(uninstall.exitStatus, 0);
        ExpectLines(uninstall.debugLines,
                    {kInit, kMarker, kTemporaryCopy, kMarker, AppFolder(), "3@@UploadStatistics@@", outcome},
                    uninstaller);
    }
};

TEST_F(OwnDlls, LoadWithTheDllBesideTheLibrary)
{
    PutLibraryWithItsOwnDll({m_sandbox.InstallerFolder(), App()}, {m_sandbox.InstallerFolder(), App()});
    RunAndExpect(kSuccess);
}

TEST_F(OwnDlls, DoNotLoadWithTheDllOnlyInTheInstallersOrCurrentFolder)
{
    const fs::path current = m_sandbox.Root() / "current";
    fs::remove(m_sandbox.InstallerFolder() / "MBStatisticsUpload.dll");
    PutLibraryWithItsOwnDll({App()}, {m_sandbox.InstallerFolder(), current});
    m_sandbox.SetCurrentFolder(current);
    RunAndExpect(kNotExist);
}

TEST_F(Installers, ReportFromOnInitAndUnOnInit)
{
    const fs::path installer = Compile(QUARVINE_SCENARIOS "/OnInit.nsi", "OnInit.exe");

    InstallerRun install = m_sandbox.RunProgram(installer, {"/S", "/D=" + AppFolder()});
    const fs::path uninstaller = App() / "Uninstall.exe";
    InstallerRun uninstall = m_sandbox.RunProgram(uninstaller, {"/S"});

    EXPECT_EQ(install.exitStatus, 0);
    ExpectLines(install.debugLines,
                {kInit, "3.0SetNewVersion", kMarker, kInstallerMark, "11@@UploadStatistics@@", kSuccess,
                 "12@@UploadStatistics@@", kSuccess},
                installer);
    EXPECT_EQ(uninstall.exitStatus, 0);
    ExpectLines(uninstall.debugLines,
                {kInit, kMarker, kTemporaryCopy, kMarker, AppFolder(), "2@@UploadUninstallStart@@from un.onInit",
                 kSuccess},
                uninstaller);
    EXPECT_EQ(m_sandbox.Reports(), (std::vector<SentReport>{Report("11", "", "3.0", "0", ""),
                                                       Report("12", "", "3.0", "0", ""),
                                                       Report("3", "", "", "2", "from un.onInit")}));
}

}  // namespace
