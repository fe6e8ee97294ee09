/*
 * Runs Windows programs through the wine command and trades data with them by files in the Wine
 * machine's folder. Registry writes are only queued as text: ApplyHklmChanges imports the queue,
 * and RunWine calls it before starting its program, so a registry read through RunWine comes after
 * the writes queued earlier. The folder comes from QUARVINE_WINE_MACHINE and the prefix from
 * WINEPREFIX. A global test environment checks both before the first test and prints Wine's log
 * after a failed run.
 */
#include "tests/support/wine.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iostream>

#include "platform/standin/utf16.h"
#include "platform/standin/windows_path.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

// Three one-line files are read from here: "unavailable", "version" and "where". The mere
// existence of "unavailable" decides that Wine cannot be used.
const fs::path kState = QUARVINE_WINE_STATE;

// The program's own Wine machine, which tests/wine/runner/run.sh copied for it.
fs::path WineMachine()
{
    // getenv gives null for an unset variable, from which no path can be built; the empty path
    // stands for "no machine" and WineUnavailableReason tests for it.
    const char* machine = getenv("QUARVINE_WINE_MACHINE");
    return machine ? machine : "";
}

// A file that is missing or empty gives an empty string, since getline then leaves the line as it
// was.
std::string FirstLine(const fs::path& path)
{
    std::string line;
    std::ifstream file(path);
    std::getline(file, line);
    return line;
}

}  // namespace

bool OnWine()
{
    const char* target = getenv("QUARVINE_TARGET");
    return target && std::string(target) == "wine";
}

// The first obstacle found is the one told: the recorded reason, then a missing machine or prefix,
// then a missing build.
std::string WineUnavailableReason()
{
    if (fs::exists(kState / "unavailable"))
        return FirstLine(kState / "unavailable");
    if (WineMachine().empty() || WinePrefix().empty())
        return "no Wine machine of its own (tests/wine/runner/run.sh copies one for each test program)";
    if (!fs::exists(WindowsBuildFile("Quarvine.dll")))
        return "no Windows build in " QUARVINE_WINDOWS_BUILD " (build the windows preset first)";
    return "";
}

std::string RunningWineVersion()
{
    return FirstLine(kState / "version");
}

fs::path WindowsBuildFile(const std::string& relative)
{
    return fs::path(QUARVINE_WINDOWS_BUILD) / relative;
}

namespace {

// Starts Wine without importing queued registry changes. ApplyHklmChanges needs this form for its
// own reg import; through RunWine it would call itself.
int StartWine(const std::vector<std::string>& arguments, const fs::path& output = {})
{
    ChildProcess wine;
    wine.arguments = {"wine"};
    wine.arguments.insert(wine.arguments.end(), arguments.begin(), arguments.end());
    wine.output = output;
    return Run(wine);
}

// Registry changes wait in the Wine machine's folder, as lines of a .reg file,
// for the next Windows process: one import makes them all.
void QueueRegistryLines(const std::string& lines)
{
    // Appending keeps the changes in the order they were asked for, so deleting a key and then
    // setting a value in it leaves the key with that value. Binary mode keeps the "\r\n" line ends
    // as written.
    std::ofstream(WineMachine() / "registry-pending.txt", std::ios::app | std::ios::binary) << lines;
}

}  // namespace

void ApplyHklmChanges()
{
    const fs::path pending = WineMachine() / "registry-pending.txt";
    if (!fs::exists(pending))
        return;
    const fs::path changes = WineMachine() / "registry-changes.reg";
    // The .reg header may stand only once, at the top, so it is added here and not with each
    // queued change.
    WriteBytes(changes, Utf16Le(FromUtf8("Windows Registry Editor Version 5.00\r\n\r\n" + ReadBytes(pending))));
    // The queue is emptied before the import, so changes that fail are reported once and not tried
    // again at the next start.
    fs::remove(pending);
    // A failed import marks the test as failed but does not stop it: RunWine still starts its
    // program.
    if (StartWine({"reg", "import", ToUtf8(ToWindowsPath(changes.string()).c_str()), "/reg:32"}) != 0)
        ADD_FAILURE() << "reg import did not make the registry changes in " << changes;
}

int RunWine(const std::vector<std::string>& arguments, const fs::path& output)
{
    ApplyHklmChanges();
    return StartWine(arguments, output);
}

// Writes one block of .reg text: the name a"b with the bytes 0x41 0x00 becomes "a\"b"=hex:41,00.
// Only the name is escaped, since a key in brackets takes its backslashes as they are.
void SetHklmValue(const std::string& key, const std::string& name, const std::string& bytes)
{
    std::string value = "\"";
    for (char c : name)
        value += c == '\\' || c == '"' ? std::string{'\\', c} : std::string{c};
    value += "\"=hex:";
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Room for a comma, two digits and the closing zero.
        char byte[4];
        // Without the cast a byte such as 0xE9 would be a negative char where char is signed,
        // widen to ffffffe9 and be cut to "ff".
        snprintf(byte, sizeof byte, i ? ",%02x" : "%02x", static_cast<unsigned char>(bytes[i]));
        value += byte;
    }
    QueueRegistryLines("[HKEY_LOCAL_MACHINE\\" + key + "]\r\n" + value + "\r\n\r\n");
}

void DeleteHklmKey(const std::string& key)
{
    // The minus sign before the key makes reg import delete it with everything below it.
    QueueRegistryLines("[-HKEY_LOCAL_MACHINE\\" + key + "]\r\n\r\n");
}

// reg query prints the value as "    NAME    REG_SZ    TEXT".
std::string ReadHklmText(const std::string& key, const std::string& name)
{
    const fs::path output = WineMachine() / "query.txt";
    if (RunWine({"reg", "query", "HKLM\\" + key, "/v", name, "/reg:32"}, output) != 0)
        return "";
    std::ifstream file(output, std::ios::binary);
    for (std::string line; std::getline(file, line);) {
        // getline takes off only the "\n" of a Windows line end.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Lines without the type, such as the heading with the key's name, are passed over. For a
        // four-letter NAME the type is found at 12, so the search for the text starts at 18 and,
        // past four spaces, stops at 22.
        const size_t type = line.find("REG_SZ");
        if (type != std::string::npos)
            return line.substr(line.find_first_not_of(' ', type + 6));
    }
    return "";
}

std::vector<std::string> ThroughAnsiCodePage(const std::vector<std::string>& lines)
{
    // ASCII comes through every ANSI code page as it is.
    bool ascii = true;
    for (const std::string& line : lines)
        for (char c : line)
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // Saves starting Wine; a single character beyond ASCII sends all the lines through the tool.
    if (ascii)
        return lines;
    const fs::path input = WineMachine() / "written.txt";
    const fs::path output = WineMachine() / "received.txt";
    {
        // The inner block closes the file, so that its whole content is on disk before the tool
        // opens it.
        std::ofstream file(input, std::ios::binary);
        for (const std::string& line : lines)
            file << line << "\n";
    }
    RunWine({WindowsBuildFile("tools/debug-lines/debug-lines.exe").string(), "--through-ansi",
             ToUtf8(ToWindowsPath(input.string()).c_str())},
            output);
    std::vector<std::string> received;
    std::ifstream file(output, std::ios::binary);
    for (std::string line; std::getline(file, line);)
        received.push_back(line);
    return received;
}

// The program runs with its Wine machine's environment exported
// (wine_environment in tests/wine/lib.sh), and every child inherits it.
fs::path WinePrefix()
{
    const char* prefix = getenv("WINEPREFIX");
    return prefix ? prefix : "";
}

fs::path WineMachineFile(const std::string& name)
{
    return WineMachine() / name;
}

fs::path WineRoamingFolder()
{
    // Wine names the user's folder after the Linux user. An id without a passwd entry gives null,
    // and the name is then left empty.
    const passwd* user = getpwuid(getuid());
    return WinePrefix() / "drive_c/users" / (user ? user->pw_name : "") / "AppData/Roaming";
}

fs::path WineWindowsFolder()
{
    return WinePrefix() / "drive_c/windows";
}

// Found as the tier's scripts find them (tests/wine/lib.sh).
std::vector<int> WineProcesses(const std::string& program)
{
    ChildProcess finder;
    // After the script text bash takes $0, $1 and $2: the library to load, the prefix and the
    // program. Passed this way, spaces or quotes in them are not read as shell code.
    finder.arguments = {"bash", "-c", ". \"$0\" && prefix_processes \"$1\" \"$2\"", QUARVINE_WINE_LIBRARY,
                        WinePrefix().string(), program};
    finder.output = WineMachine() / "processes.txt";
    std::vector<int> processes;
    // A failed search gives the same empty list as a search that finds nothing.
    if (Run(finder) != 0)
        return processes;
    std::ifstream file(finder.output);
    for (int process; file >> process;)
        processes.push_back(process);
    return processes;
}

namespace {

// Under Wine, a program that finds no Wine machine fails with the reason:
// where none can run, tests/wine/runner/run.sh skips the test and never starts it.
// A run with a failure ends with what Wine itself wrote.
class WineRun : public ::testing::Environment {
public:
    // A fatal failure here makes GoogleTest run none of the tests, so a missing machine shows as
    // one reason and not as a failure in each test.
    void SetUp() override
    {
        if (!OnWine())
            return;
        const std::string reason = WineUnavailableReason();
        if (!reason.empty())
            FAIL() << "No Wine machine for this run: " << reason;
        std::cout << "Under " << RunningWineVersion() << " " << FirstLine(kState / "where") << std::endl;
    }

    void TearDown() override
    {
        if (!OnWine() || !::testing::UnitTest::GetInstance()->Failed())
            return;
        const fs::path log = WineMachine() / "wine.log";
        std::cout << "Wine's log of this Wine machine, " << log.string() << ":\n" << std::ifstream(log).rdbuf() << std::endl;
    }
};

::testing::Environment* const g_wineRun = ::testing::AddGlobalTestEnvironment(new WineRun);

}  // namespace
