// Real installers, compiled by makensis against the DLL just built and run
// silently under Wine, the uninstaller after the installer that wrote it.
// Each is checked by the exact lines a debugger receives, the reports the
// upload library got, the registry, userdata.ini, the exit codes and, for the
// example, the files left and the restart's list.
#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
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
// Placeholders for paths that NSIS names at random, and what they stand for.
const char kTemporaryCopy[] = "@copy";     // the uninstaller's temporary copy of itself
const char kPluginsFolder[] = "@plugins";  // $PLUGINSDIR
const std::map<std::string, std::regex> kRandomPaths = {
    {kTemporaryCopy, std::regex(R"(\\~nsu[^\\]*\.tmp\\[^\\]+\.exe$)")},
    {kPluginsFolder, std::regex(R"(^[A-Z]:\\.*\\ns[^\\]*\.tmp$)")}};
const char kSessionManager[] = "System\\CurrentControlSet\\Control\\Session Manager";
// What Versions.nsi writes.
const Lines kVersionsLines = {kInit, kMarker, kInstallerPlaceholder, "7@@UploadUninstallStart@@kept apart ✓", kSuccess,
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
    // copy's (any ~nsu folder) in place of their placeholders, each as a debugger
    // receives it under Wine: in the ANSI code page.
    void ExpectLines(const Lines& actual, const Lines& expected, const fs::path& installer) const
    {
        const Lines texts = Placed(expected, {{kInstallerPlaceholder, WindowsPath(installer)}});
        const Lines received = ThroughAnsiCodePage(texts);
        ASSERT_EQ(received.size(), expected.size());
        ASSERT_EQ(actual.size(), expected.size()) << ::testing::PrintToString(actual);
        for (size_t i = 0; i < expected.size(); ++i) {
            const auto random = kRandomPaths.find(expected[i]);
            if (random != kRandomPaths.end())
                EXPECT_TRUE(std::regex_search(actual[i], random->second)) << actual[i];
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

    // What the reboot list holds, as Windows keeps it: PendingFileRenameOperations,
    // pairs of a path and where it goes, "" for a delete. Read through an
    // export, which gives the value's bytes whole, empty texts included.
    std::vector<std::string> RebootList() const
    {
        const fs::path exported = m_sandbox.Root() / "session.reg";
        fs::remove(exported);
        EXPECT_EQ(RunWine({"regedit", "/E", WindowsPath(exported),
                           std::string("HKEY_LOCAL_MACHINE\\") + kSessionManager}),
                  0);
        std::ifstream file(exported, std::ios::binary);
        std::string text;
        for (char c; file.get(c);)
            if (c != 0 && c != '\r')
                text += c;  // the export is UTF-16 of ASCII names
        const std::string name = "\"PendingFileRenameOperations\"=hex(7):";
        const size_t at = text.find(name);
        if (at == std::string::npos)
            return {};
        std::string bytes;
        std::string hex;
        for (size_t i = at + name.size(); i < text.size(); ++i) {
            const char c = text[i];
            if (isxdigit(static_cast<unsigned char>(c)))
                hex += c;
            else if (c == '\n' && text[i - 1] != '\\')
                break;
            if (hex.size() == 2) {
                bytes += static_cast<char>(strtol(hex.c_str(), nullptr, 16));
                hex.clear();
            }
        }
        std::vector<std::string> texts(1);
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            if (bytes[i] == 0 && bytes[i + 1] == 0)
                texts.emplace_back();
            else
                texts.back() += bytes[i + 1] == 0 ? bytes[i] : '?';
        }
        // One entry a pair, "delete PATH" or "move PATH to PATH"; the list
        // ends where a pair begins empty.
        std::vector<std::string> entries;
        for (size_t i = 0; i + 1 < texts.size() && !texts[i].empty(); i += 2)
            entries.push_back(texts[i + 1].empty() ? "delete " + texts[i] : "move " + texts[i] + " to " + texts[i + 1]);
        return entries;
    }

    // The entries added since before, which the list must still begin with.
    std::vector<std::string> AddedToRebootList(const std::vector<std::string>& before) const
    {
        const std::vector<std::string> after = RebootList();
        EXPECT_TRUE(after.size() >= before.size() && std::equal(before.begin(), before.end(), after.begin()))
            << ::testing::PrintToString(after);
        return after.size() >= before.size() ? std::vector<std::string>(after.begin() + before.size(), after.end())
                                              : after;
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
// same, line for line, each program through the upload library it carries,
// and the uninstaller leaves nothing of $INSTDIR, not even for a restart. The first is signed, with its /D defines, around the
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
    const fs::path uploadLibrary = WindowsBuildFile("tools/upload-standin/MBStatisticsUpload.dll");
    std::vector<std::string> defines = {"-DUPLOAD_LIBRARY=" + uploadLibrary.string()};
    if (sign)
        defines.insert(defines.end(), {"-DSIGN_PKCS12=" QUARVINE_TEST_SIGNING "/signer.p12",
                                       "-DSIGN_PASSWORD_FILE=" QUARVINE_TEST_SIGNING "/password"});
    const fs::path installer =
        Compile(Script(), "VestrelSetup.exe", sign ? signedPlugins : WindowsBuildFile("."), defines);
    if (sign) {
        ExpectSigned(signedPlugins / "Quarvine.dll");
        ExpectSigned(installer);
    }
    // One file: nothing beside the installer, as a download arrives.
    fs::remove(m_sandbox.InstallerFolder() / "MBStatisticsUpload.dll");
    const std::vector<std::string> rebootListBefore = RebootList();

    InstallerRun install = m_sandbox.RunProgram(installer, {"/S", "/D=" + AppFolder()});

    EXPECT_EQ(install.exitStatus, 0);
    ExpectLines(install.debugLines,
                {kInit, "SetCurrVersion", kMarker, kInstallerPlaceholder, "2.1.0.5SetNewVersion", kMarker, kPluginsFolder,
                 "1@@UploadStatistics@@", kSuccess, "2@@UploadStatistics@@", kSuccess},
                installer);
    EXPECT_EQ(ReadHklmText(kVersionKey, "Version"), "2.1.0.5");
    std::vector<std::string> installed;
    for (const fs::directory_entry& entry : fs::directory_iterator(App()))
        installed.push_back(entry.path().filename().string());
    std::sort(installed.begin(), installed.end());
    EXPECT_EQ(installed, (std::vector<std::string>{"MBStatisticsUpload.dll", "Uninstall.exe"}));
    // The first report rolled the record of user 0 over to today.
    const fs::path userData = UserDataFolder() / "userdata" / "userdata.ini";
    std::ifstream file(userData, std::ios::binary);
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
                {kInit, "2.1.0.5SetCurrVersion", kMarker, kTemporaryCopy, "SetNewVersion", kMarker, kPluginsFolder,
                 "1@@UploadUninstallStart@@manual", kSuccess, "4@@UploadStatistics@@", kSuccess},
                uninstaller);
    EXPECT_EQ(ReadHklmText(kVersionKey, "Version"), "");
    EXPECT_EQ(m_sandbox.Reports(),
              (std::vector<SentReport>{Report("1", "", "2.1.0.5", "0", ""), Report("2", "2.1.0.5", "2.1.0.5", "0", ""),
                                  Report("3", "2.1.0.5", "", "1", "manual"), Report("4", "2.1.0.5", "", "0", "")}));
    // $INSTDIR is gone at once; the user's record stays, the picture application's.
    EXPECT_FALSE(fs::exists(App()));
    EXPECT_TRUE(fs::exists(userData));
    // Left for the next restart: nothing of $INSTDIR, only each program's
    // plug-ins folder with the upload library it loaded from there, and the
    // copy of itself that NSIS runs an uninstaller from, with its folder.
    const std::string temp = R"(\\\?\?\\[A-Z]:\\users\\[^\\]+\\Temp\\)";
    const std::vector<std::pair<std::regex, int>> left = {
        {std::regex("delete " + temp + R"(ns[^\\]+\.tmp\\MBStatisticsUpload\.dll)"), 2},
        {std::regex("delete " + temp + R"(ns[^\\]+\.tmp\\)"), 2},
        {std::regex("delete " + temp + R"(~nsu[^\\]*\.tmp)"), 1},
        {std::regex("delete " + temp + R"(~nsu[^\\]*\.tmp\\[^\\]+\.exe)"), 1}};
    const std::vector<std::string> added = AddedToRebootList(rebootListBefore);
    for (const auto& [entry, count] : left)
        EXPECT_EQ(std::count_if(added.begin(), added.end(),
                                [&](const std::string& line) { return std::regex_match(line, entry); }),
                  count)
            << ::testing::PrintToString(added);
    EXPECT_EQ(added.size(), 6u) << ::testing::PrintToString(added);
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
    ExpectLines(run.debugLines, {kInit, kMarker, kInstallerPlaceholder, "1@@UploadStatistics@@", kSuccess}, installer);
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
                    {kInit, kMarker, kInstallerPlaceholder, "1@@UploadStatistics@@", outcome, kMarker, AppFolder(),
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
                {kInit, "3.0SetNewVersion", kMarker, kInstallerPlaceholder, "11@@UploadStatistics@@", kSuccess,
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
