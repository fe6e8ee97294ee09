#include "tests/support/installer_machine.h"

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <fstream>
#include <sstream>

#include "tests/support/child_process.h"
#include "tests/support/wine.h"

namespace fs = std::filesystem;

namespace {

const char kVersionKey[] = "Software\\Marrowby Network\\Vestrel";

std::vector<std::string> ReadLines(const fs::path& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path, std::ios::binary);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream stream(line);
    for (std::string field; std::getline(stream, field, '\t');)
        fields.push_back(field);
    if (!line.empty() && line.back() == '\t')
        fields.push_back("");
    return fields;
}

// The module's file on this target, which also serves as a library without the upload entry.
fs::path ModuleFile()
{
    return OnWine() ? WindowsBuildFile("Quarvine.dll") : fs::path(QUARVINE_MODULE_PATH);
}

// The registry holds one value for the whole Wine prefix: a case that set it
// leaves a mark, so the next machine starts without it.
const fs::path kRegistryMark = fs::path(QUARVINE_WINE_STATE) / "version-set";

}  // namespace

std::string WindowsPath(const fs::path& path)
{
    std::string text = "Z:" + path.string();
    for (char& c : text)
        if (c == '/')
            c = '\\';
    return text;
}

std::vector<std::vector<std::string>> ReadReports(const fs::path& file)
{
    std::vector<std::vector<std::string>> reports;
    for (const std::string& line : ReadLines(file))
        reports.push_back(SplitFields(line));
    return reports;
}

InstallerMachine::InstallerMachine() : m_appData(WindowsPath(RoamingFolder()))
{
    fs::create_directories(InstallerFolder());
    fs::create_directories(RoamingFolder());
    m_environment["TZ"] = "UTC";
    if (OnWine()) {
        fs::copy_file(WindowsBuildFile("tools/nsis-host/quarvine-host.exe"), InstallerFolder() / "setup.exe");
        AddWineEnvironment(m_environment);
        m_environment["QUARVINE_REPORTS"] = WindowsPath(Root() / "reports.txt");
        if (fs::remove(kRegistryMark))
            DeleteMachineKey(kVersionKey);
    } else {
        fs::copy_file(QUARVINE_HOST_PATH, InstallerFolder() / "setup.exe");
        m_environment["QUARVINE_HKLM"] = (Root() / "hklm").string();
        m_environment["QUARVINE_REPORTS"] = (Root() / "reports.txt").string();
        m_environment["QUARVINE_CLOCK"] = "1772877600";
    }
}

InstallerMachine::~InstallerMachine()
{
    if (!m_driveLink.empty())
        fs::remove(m_driveLink);
}

std::string InstallerMachine::Today() const
{
    if (!m_today.empty())
        return m_today;
    if (!OnWine())
        return "2026-03-07";
    time_t now = time(nullptr);
    struct tm today;
    gmtime_r(&now, &today);
    char text[16];
    strftime(text, sizeof text, "%Y-%m-%d", &today);
    return text;
}

// Natively the stand-in's clock, three hours east of UTC, so that just after
// local midnight UTC is still on the day before. Under Wine the clock is the
// machine's, and the C runtime alone reads TZ: a three-letter name and the
// offset west of UTC in hours, beyond 24 too, and minutes, which moves its
// local time to any day within decades.
void InstallerMachine::SetLocalTime(const std::string& moment)
{
    struct tm local = {};
    sscanf(moment.c_str(), "%d-%d-%d %d:%d", &local.tm_year, &local.tm_mon, &local.tm_mday, &local.tm_hour,
           &local.tm_min);
    local.tm_year -= 1900;
    local.tm_mon -= 1;
    const long long wanted = timegm(&local);
    m_today = moment.substr(0, 10);
    if (!OnWine()) {
        m_environment["QUARVINE_CLOCK"] = std::to_string(wanted - 3 * 3600);
        m_environment["TZ"] = "EAST-3";
        return;
    }
    const long long minutesEast = (wanted - static_cast<long long>(time(nullptr))) / 60;
    char zone[32];
    snprintf(zone, sizeof zone, "AAA%c%lld:%02lld", minutesEast < 0 ? '+' : '-', llabs(minutesEast) / 60,
             llabs(minutesEast) % 60);
    m_environment["TZ"] = zone;
}

// Under Wine a drive is a link in the prefix's dosdevices, and a process
// starts on the deepest drive that holds its current folder. The link is
// checked before any case relies on it: a current folder left on Z: would
// put the drive's root at the machine's root.
bool InstallerMachine::StartFromOwnDrive()
{
    if (!OnWine())
        return false;
    std::map<std::string, std::string> wine;
    AddWineEnvironment(wine);
    const fs::path prefix = wine["WINEPREFIX"];
    const fs::path drive = Root() / "drive";
    fs::create_directories(drive);
    m_driveLink = prefix / "dosdevices" / "q:";
    fs::remove(m_driveLink);
    fs::create_directory_symlink(drive, m_driveLink);
    SetCurrentFolder(drive);
    ChildProcess cd;
    cd.arguments = {"wine", "cmd", "/c", "cd"};
    cd.environment = m_environment;
    cd.currentFolder = drive;
    cd.output = Root() / "cd.txt";
    if (::Run(cd) != 0)
        return false;
    const std::vector<std::string> lines = ReadLines(cd.output);
    return !lines.empty() && lines[0].size() >= 3 && (lines[0][0] | 0x20) == 'q' &&
           lines[0].compare(1, 2, ":\\") == 0;
}

void InstallerMachine::PutUploadLibrary(const fs::path& folder) const
{
    const fs::path library =
        OnWine() ? WindowsBuildFile("tools/upload-standin/MBStatisticsUpload.dll") : fs::path(UPLOAD_STANDIN_PATH);
    fs::create_directories(folder);
    fs::copy_file(library, folder / "MBStatisticsUpload.dll", fs::copy_options::overwrite_existing);
}

void InstallerMachine::PutLibraryWithoutEntry(const fs::path& folder) const
{
    fs::create_directories(folder);
    fs::copy_file(ModuleFile(), folder / "MBStatisticsUpload.dll", fs::copy_options::overwrite_existing);
}

void InstallerMachine::SetInstalledVersion(const std::string& bytes) const
{
    if (OnWine()) {
        std::ofstream(kRegistryMark) << "set\n";
        SetMachineValue(kVersionKey, "Version", bytes);
        return;
    }
    fs::path key = Root() / "hklm/Software/Marrowby Network/Vestrel";
    fs::create_directories(key);
    std::ofstream(key / "Version", std::ios::binary) << bytes;
}

InstallerRun InstallerMachine::Run(const std::vector<std::string>& lines) const
{
    std::string script = "Section \"Run\"\n";
    for (const std::string& line : lines)
        script += "  " + line + "\n";
    return RunScript(script + "SectionEnd\n", "Run");
}

InstallerRun InstallerMachine::RunScript(const std::string& text, const std::string& name,
                                         const std::vector<std::string>& options) const
{
    const fs::path script = Root() / "setup.nsi";
    if (OnWine() && text.find("WriteRegStr") != std::string::npos)
        std::ofstream(kRegistryMark) << "set\n";
    std::ofstream(script, std::ios::binary) << text;
    const bool wine = OnWine();
    // Set by the host itself: Wine gives a Windows process its own APPDATA.
    std::vector<std::string> arguments = {"--env", "APPDATA=" + m_appData};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), {wine ? WindowsPath(ModuleFile()) : ModuleFile().string(),
                                       wine ? WindowsPath(script) : script.string(), name});
    return RunProgram(InstallerFolder() / "setup.exe", arguments);
}

InstallerRun InstallerMachine::RunProgram(const fs::path& program, const std::vector<std::string>& arguments) const
{
    ChildProcess installer;
    if (OnWine())
        installer.arguments = {"wine", WindowsBuildFile("tools/debug-lines/debug-lines.exe").string(),
                               WindowsPath(program)};
    else if (*QUARVINE_EMULATOR)
        installer.arguments = {QUARVINE_EMULATOR, program.string()};
    else
        installer.arguments = {program.string()};
    installer.arguments.insert(installer.arguments.end(), arguments.begin(), arguments.end());
    installer.environment = m_environment;
    installer.currentFolder = m_currentFolder.empty() ? Root() : m_currentFolder;
    installer.output = Root() / "stdout.txt";
    installer.errors = Root() / "stderr.txt";
    int exitStatus = ::Run(installer);
    return {exitStatus, ReadLines(installer.output), ReadLines(installer.errors)};
}

std::vector<std::vector<std::string>> InstallerMachine::Reports() const
{
    return ReadReports(Root() / "reports.txt");
}
