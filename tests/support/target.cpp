#include "tests/support/target.h"

#include <stdlib.h>
#include <time.h>

#include <fstream>

#include "platform/standin/utf16.h"
#include "platform/standin/windows_path.h"
#include "tests/support/wine.h"

namespace fs = std::filesystem;

namespace {

// The stand-in with libQuarvine.so, its host and upload library, under the
// build's emulator where it has one; a registry folder and a clock of each
// sandbox's own, at 2026-03-07 10:00 UTC.
class NativeTarget : public Target {
public:
    fs::path Module() const override { return QUARVINE_MODULE_PATH; }
    fs::path Host() const override { return QUARVINE_HOST_PATH; }
    fs::path UploadLibrary() const override { return UPLOAD_STANDIN_PATH; }
    fs::path Probe() const override { return PARITY_PROBE_PATH; }
    fs::path FaultSweep() const override { return FAULT_SWEEP_PATH; }

    std::string ArgumentPath(const fs::path& path) const override { return path.string(); }

    // The registry as the cases set it when the program starts.
    void Launch(ChildProcess& child, const fs::path& program, const std::vector<std::string>& arguments) const override
    {
        ApplyHklmChanges();
        child.arguments.clear();
        if (*QUARVINE_EMULATOR)
            child.arguments.push_back(QUARVINE_EMULATOR);
        child.arguments.push_back(program.string());
        child.arguments.insert(child.arguments.end(), arguments.begin(), arguments.end());
    }

    void LaunchHost(ChildProcess& child, const fs::path& host, const std::vector<std::string>& arguments) const override
    {
        Launch(child, host, arguments);
    }

    Environment NewSandbox(const fs::path& root) const override
    {
        return {{"TZ", "UTC"},
                {"QUARVINE_HKLM", (root / "hklm").string()},
                {"QUARVINE_REPORTS", (root / "reports.txt").string()},
                {"QUARVINE_CLOCK", "1772877600"}};
    }

    // A key is a folder, a value a file of its raw bytes.
    void SetHklmValue(const fs::path& root, const std::string& key, const std::string& name,
                         const std::string& bytes) const override
    {
        std::string relative = key;
        for (char& c : relative)
            if (c == '\\')
                c = '/';
        const fs::path folder = root / "hklm" / relative;
        fs::create_directories(folder);
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }

    std::string Today() const override { return "2026-03-07"; }

    // Three hours east of UTC, so that just after local midnight UTC is still
    // on the day before.
    void SetLocalTime(Environment& environment, long long localTime) const override
    {
        environment["QUARVINE_CLOCK"] = std::to_string(localTime - 3 * 3600);
        environment["TZ"] = "EAST-3";
    }

    fs::path MakeOwnDrive(const Environment&, const fs::path&) const override { return {}; }

    std::string WineVersion() const override { return ""; }
};

// Keys that a case wrote in the program's Wine prefix through SetHklmValue
// are listed in a file, so that the next sandbox starts without them. The host's
// runs set the installed version in their own process.
const char kWrittenKeys[] = "keys-written";

// Quarvine.dll in quarvine-host.exe, or in a real installer run inside
// debug-lines.exe, with Wine's registry (the 32-bit view) and the runner's
// clock, in the program's own Wine prefix.
class WineTarget : public Target {
public:
    // The build's DLL, or the one QUARVINE_WINE_MODULE names: a signed one.
    fs::path Module() const override
    {
        const char* module = getenv("QUARVINE_WINE_MODULE");
        return module ? fs::path(module) : WindowsBuildFile("Quarvine.dll");
    }
    fs::path Host() const override { return WindowsBuildFile("tools/nsis-host/quarvine-host.exe"); }
    fs::path UploadLibrary() const override { return WindowsBuildFile("tools/upload-standin/MBStatisticsUpload.dll"); }
    fs::path Probe() const override { return WindowsBuildFile("tests/parity/probe/probe.exe"); }
    fs::path FaultSweep() const override { return WindowsBuildFile("tests/faults/sweep/fault-sweep.exe"); }

    std::string ArgumentPath(const fs::path& path) const override { return WindowsPath(path); }

    // The registry as the cases set it when the program starts.
    void Launch(ChildProcess& child, const fs::path& program, const std::vector<std::string>& arguments) const override
    {
        ApplyHklmChanges();
        child.arguments = {"wine", WindowsBuildFile("tools/debug-lines/debug-lines.exe").string(),
                           WindowsPath(program)};
        child.arguments.insert(child.arguments.end(), arguments.begin(), arguments.end());
    }

    // Without a debugger, each row starts one Windows process, not two.
    void LaunchHost(ChildProcess& child, const fs::path& host, const std::vector<std::string>& arguments) const override
    {
        ApplyHklmChanges();
        child.arguments = {"wine", WindowsPath(host)};
        child.arguments.insert(child.arguments.end(), arguments.begin(), arguments.end());
    }

    Environment NewSandbox(const fs::path& root) const override
    {
        std::ifstream written(WineMachineFile(kWrittenKeys));
        for (std::string key; std::getline(written, key);)
            DeleteHklmKey(key);
        fs::remove(WineMachineFile(kWrittenKeys));
        return {{"TZ", "UTC"}, {"QUARVINE_REPORTS", WindowsPath(root / "reports.txt")}};
    }

    void SetHklmValue(const fs::path&, const std::string& key, const std::string& name,
                         const std::string& bytes) const override
    {
        ExpectWritten(key);
        ::SetHklmValue(key, name, bytes);
    }

    std::string Today() const override
    {
        time_t now = time(nullptr);
        struct tm today;
        gmtime_r(&now, &today);
        char text[16];
        strftime(text, sizeof text, "%Y-%m-%d", &today);
        return text;
    }

    // Wine's GetLocalTime follows the runner's clock and time zone; the
    // host gives the module's import of it the time QUARVINE_LOCAL_TIME names.
    void SetLocalTime(Environment& environment, long long localTime) const override
    {
        environment["QUARVINE_LOCAL_TIME"] = std::to_string(localTime);
    }

    // A drive is a link in the prefix's dosdevices, and a process starts on
    // the deepest drive that holds its current folder. The link is checked
    // before any case relies on it: a current folder left on Z: would put
    // the drive's root at the Linux root.
    fs::path MakeOwnDrive(const Environment& environment, const fs::path& folder) const override
    {
        const fs::path link = WinePrefix() / "dosdevices" / "q:";
        fs::remove(link);
        fs::create_directory_symlink(folder, link);
        ChildProcess cd;
        cd.arguments = {"wine", "cmd", "/c", "cd"};
        cd.environment = environment;
        cd.currentFolder = folder;
        cd.output = folder.parent_path() / "cd.txt";
        std::string line;
        if (Run(cd) == 0)
            std::getline(std::ifstream(cd.output), line);
        if (line.size() >= 3 && (line[0] | 0x20) == 'q' && line.compare(1, 2, ":\\") == 0)
            return link;
        fs::remove(link);
        return {};
    }

    std::string WineVersion() const override { return RunningWineVersion(); }

private:
    static void ExpectWritten(const std::string& key)
    {
        std::ofstream(WineMachineFile(kWrittenKeys), std::ios::app) << key << "\n";
    }
};

}  // namespace

std::string WindowsPath(const fs::path& path)
{
    return ToUtf8(ToWindowsPath(path.string()).c_str());
}

const Target& ThisTarget()
{
    static const NativeTarget native;
    static const WineTarget wine;
    if (OnWine())
        return wine;
    return native;
}
