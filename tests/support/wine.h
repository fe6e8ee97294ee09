// The Windows side of the tests: the real Quarvine.dll and its Windows tools
// under Wine, on the test program's own Wine machine, a copy of the one that
// the test run's wine_start readied.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// True when the tests run the Windows build under Wine rather than the native one.
bool OnWine();

// Empty when Wine can run the Windows build here; otherwise why it cannot.
std::string WineUnavailableReason();

// The version of the Wine that wine_start found, as it gives it.
std::string RunningWineVersion();

// A file of the Windows build, by its path inside the build folder.
std::filesystem::path WindowsBuildFile(const std::string& relative);

// Runs wine with arguments in the Wine machine's prefix, standard output to
// output when given; its exit code, or -1.
int RunWine(const std::vector<std::string>& arguments, const std::filesystem::path& output = {});

// Sets a value, or removes a key, under HKEY_LOCAL_MACHINE in the 32-bit
// view that a 32-bit installer reads; bytes go in unchanged, as REG_BINARY.
// The changes are made together as the next Windows process starts, through
// RunWine or a target's launch.
void SetHklmValue(const std::string& key, const std::string& name, const std::string& bytes);
void DeleteHklmKey(const std::string& key);
void ApplyHklmChanges();
// The text of a string value there, or empty when there is none.
std::string ReadHklmText(const std::string& key, const std::string& name);

// The lines as a debugger receives them from OutputDebugStringW under Wine,
// which sends them in the ANSI code page, not as the UTF-16 written.
std::vector<std::string> ThroughAnsiCodePage(const std::vector<std::string>& lines);

// The prefix of the program's Wine machine.
std::filesystem::path WinePrefix();

// A file of the program's own in its Wine machine's folder, beside the prefix.
std::filesystem::path WineMachineFile(const std::string& name);

// The roaming application-data folder of Windows programs in the prefix.
std::filesystem::path WineRoamingFolder();

// The prefix's Windows folder, C:\windows.
std::filesystem::path WineWindowsFolder();

// The processes of the prefix whose command line names program, by their
// Linux process ids.
std::vector<int> WineProcesses(const std::string& program);
