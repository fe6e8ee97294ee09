// The stand-in side by side with Windows. One probe program, built natively
// on the stand-in and as probe.exe for Windows, runs every row in a fresh
// machine; natively its answers must be Windows' answers, and under Wine
// (QUARVINE_TARGET=wine) Wine's.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <map>

#include "tests/parity/answers.h"
#include "tests/support/case_table.h"
#include "tests/support/child_process.h"
#include "tests/support/installer_machine.h"
#include "tests/support/wine.h"

namespace fs = std::filesystem;

namespace {

const char kKey[] = "Software\\QuarvineParity";

// What one run of the probe left behind, parsed once by RunProbe and then only read by the tests.
struct ProbeRun {
    int exitStatus = -1;
    std::map<std::string, std::string> rows;
    std::vector<std::string> repeated;
    std::string errors;
};

// Under Wine the program comes from the Windows build; natively its path is fixed at compile time
// by a macro.
fs::path ProbeFile()
{
    return OnWine() ? WindowsBuildFile("tests/parity/probe/probe.exe") : fs::path(PARITY_PROBE_PATH);
}

// The upload library (A, exporting "StatisticsUpload") and the module (B,
// exporting "Init") of this target.
fs::path LibraryA()
{
    return OnWine() ? WindowsBuildFile("tools/upload-standin/MBStatisticsUpload.dll") : fs::path(UPLOAD_STANDIN_PATH);
}

fs::path LibraryB()
{
    return OnWine() ? WindowsBuildFile("Quarvine.dll") : fs::path(QUARVINE_MODULE_PATH);
}

// Widens ASCII to little-endian UTF-16 by putting a zero byte after each character. "2.5" with its
// end gives 8 bytes, 32 00 2E 00 35 00 00 00; without it, 6. Characters beyond ASCII would come
// out wrong, so callers must keep to ASCII.
std::string Utf16(const std::string& ascii, bool end)
{
    std::string bytes;
    // The end is built by count, because a std::string made from the literal "\0" would be empty
    // and add nothing.
    for (char c : ascii + (end ? std::string(1, '\0') : std::string()))
        bytes += std::string{c, '\0'};
    return bytes;
}

// The registry values the probe reads, as raw bytes.
std::map<std::string, std::string> RegistryValues()
{
    std::string digits;
    for (int i = 0; i < 27; ++i)
        digits += "0123456789";
    // Only Terminated carries its closing zero. Exact is 520 bytes and Longer 522, one character
    // more. Embedded is 10 bytes, with a zero character between "1.0" and "x" that survives
    // because the length 5 is given.
    return {
        {"Terminated", Utf16("2.5", true)},
        {"Unterminated", Utf16("1.2", false)},
        {"Exact", Utf16(digits.substr(0, 260), false)},
        {"Longer", Utf16(digits.substr(0, 261), false)},
        {"Embedded", Utf16(std::string("1.0\0x", 5), false)},
    };
}

// Parent folders are made on demand; bin, onpath and sub all come into being through this call.
void Copy(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// The probe's machine: the folders, files and libraries the rows name (see
// the probe's sources), its registry values and its environment.
ChildProcess PrepareProbe(const fs::path& root)
{
    const fs::path work = root / "work";
    const fs::path bin = work / "bin";
    const fs::path onPath = work / "onpath";
    fs::create_directories(work / "dir");
    fs::create_directories(work / "folder.dll");
    std::ofstream(work / "file.txt") << "x";
    Copy(ProbeFile(), bin / "probe.exe");
    // The same name can stand for different libraries: first.dll is library A in bin and B in
    // work, while second.dll is A in work and B in onpath. The entry a loaded module exports
    // therefore tells which folder it came from. Changing one copy loses that distinction.
    for (const char* name : {"beside.dll", "first.dll", "noext.dll", "dotted"})
        Copy(LibraryA(), bin / name);
    for (const char* name : {"current.dll", "second.dll", "full.dll", "sub/relative.dll"})
        Copy(LibraryA(), work / name);
    Copy(LibraryA(), onPath / "onpath.dll");
    Copy(LibraryB(), work / "first.dll");
    Copy(LibraryB(), onPath / "second.dll");

    ChildProcess probe;
    probe.environment["PARITY_WORD"] = "word";
    // Fixes the time zone, so local time does not depend on the zone of the computer running the
    // tests.
    probe.environment["TZ"] = "UTC";
    if (OnWine()) {
        // Clears the key before filling it, so values set by an earlier run cannot mix with the
        // ones written below.
        DeleteMachineKey(kKey);
        for (const auto& [name, bytes] : RegistryValues())
            SetMachineValue(kKey, name, bytes);
        SetMachineValue(std::string(kKey) + "\\Nested\\Version", "Other", "x");
        AddWineEnvironment(probe.environment);
        // Wine puts the folders in WINEPATH in front of the Windows PATH, which makes onpath
        // searchable without touching the host's own PATH.
        probe.environment["WINEPATH"] = WindowsPath(onPath);
        probe.arguments = {"wine", WindowsPath(bin / "probe.exe")};
    } else {
        // Natively the registry is a folder tree: keys are folders and each value is a file
        // holding its raw bytes. The key is spelled out again here with forward slashes, so a
        // change to kKey must be repeated in this path.
        const fs::path key = root / "hklm/Software/QuarvineParity";
        // Creating the deepest folder also creates the key above it, which the value files need
        // before they can be opened.
        fs::create_directories(key / "Nested/Version");
        for (const auto& [name, bytes] : RegistryValues())
            std::ofstream(key / name, std::ios::binary) << bytes;
        std::ofstream(key / "Nested/Version/Other") << "x";
        probe.environment["QUARVINE_HKLM"] = (root / "hklm").string();
        // The stand-in reads PATH as Windows does: folders in Windows form, split by ';'.
        const char* path = getenv("PATH");
        // getenv gives null when PATH is unset, and appending null to a string is undefined, so an
        // empty text takes its place.
        probe.environment["PATH"] = WindowsPath(onPath) + ";" + (path ? path : "");
        // An empty emulator text means the probe is started directly. Otherwise the emulator is
        // the program to run and the probe's path becomes its first argument.
        if (*QUARVINE_EMULATOR)
            probe.arguments = {QUARVINE_EMULATOR};
        probe.arguments.push_back((bin / "probe.exe").string());
    }
    // Added after both branches so that the work folder is the probe's own argument whether wine,
    // an emulator or nothing stands in front of it.
    probe.arguments.push_back(WindowsPath(work));
    probe.currentFolder = work;
    probe.output = root / "rows.txt";
    probe.errors = root / "errors.txt";
    return probe;
}

ProbeRun RunProbe()
{
    TempDir machine;
    // The root is made canonical before PrepareProbe builds on it, so all paths handed to the
    // probe share one link-free spelling.
    const fs::path root = fs::canonical(machine.Path());
    ChildProcess probe = PrepareProbe(root);
    ProbeRun run;
    run.exitStatus = Run(probe);
    std::ifstream rows(probe.output, std::ios::binary);
    for (std::string line; std::getline(rows, line);) {
        // Drops the "\r" of a Windows line end, so the same answer text can be compared on both
        // targets.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // With "name\tanswer" the split is at the first tab. With no tab the whole line is the
        // name and the answer is empty, which the comparison then reports instead of the line
        // being lost.
        const size_t tab = line.find('\t');
        const std::string name = line.substr(0, tab);
        if (run.rows.count(name))
            run.repeated.push_back(name);
        run.rows[name] = tab == std::string::npos ? "" : line.substr(tab + 1);
    }
    std::ifstream errors(probe.errors, std::ios::binary);
    run.errors.assign(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>());
    return run;
}

// One probe run serves every row.
const ProbeRun& Probe()
{
    // The static is set on the first call, so a test run that never gets this far starts no probe.
    static const ProbeRun run = RunProbe();
    return run;
}

void SkipWithoutProbe()
{
    if (OnWine() && !fs::exists(ProbeFile()))
        GTEST_SKIP() << "Wine tests skipped: no " << ProbeFile()
                     << " in the Windows build (build the windows preset again)";
}

// Each row is a test of its own, naming both answers.
class Row : public ::testing::TestWithParam<Answer> {
protected:
    // When SetUp skips, gtest does not run the test body, so the row never asks for the probe's
    // answers.
    void SetUp() override { SkipWithoutProbe(); }
};

TEST_P(Row, AnswersAsWindowsDoes)
{
    const Answer& answer = GetParam();
    const auto printed = Probe().rows.find(answer.row);
    ASSERT_NE(printed, Probe().rows.end()) << "the probe printed no such row";
    // The second answer counts only under Wine and only where the table gives one; a null there
    // means that Windows' answer is expected from Wine too.
    const bool wineDeparts = OnWine() && answer.wine;
    EXPECT_EQ(printed->second, wineDeparts ? answer.wine : answer.windows)
        << (wineDeparts ? "(Wine's own answer, which departs from Windows')" : "(Windows' answer)");
}

// gtest allows only letters, digits and underscores in these names and needs them unique within a
// suite, so row texts with spaces, colons or % signs go through TestName.
std::string AnswerName(const ::testing::TestParamInfo<Answer>& row)
{
    return TestName(row.param.row);
}

INSTANTIATE_TEST_SUITE_P(ProfileFiles, Row, ::testing::ValuesIn(kProfileAnswers), AnswerName);
INSTANTIATE_TEST_SUITE_P(EnvironmentExpansion, Row, ::testing::ValuesIn(kEnvironmentAnswers), AnswerName);
INSTANTIATE_TEST_SUITE_P(FileAttributesAndFolders, Row, ::testing::ValuesIn(kFileAnswers), AnswerName);
INSTANTIATE_TEST_SUITE_P(Registry, Row, ::testing::ValuesIn(kRegistryAnswers), AnswerName);
INSTANTIATE_TEST_SUITE_P(LibrariesAndModulePath, Row, ::testing::ValuesIn(kLibraryAnswers), AnswerName);
INSTANTIATE_TEST_SUITE_P(ShellPathsAndStrings, Row, ::testing::ValuesIn(kPathAndStringAnswers), AnswerName);
INSTANTIATE_TEST_SUITE_P(MemoryAndClock, Row, ::testing::ValuesIn(kMemoryAndClockAnswers), AnswerName);

TEST(Parity, TheProbeRanToItsEndAndPrintedOnlyKnownRowsOnce)
{
    SkipWithoutProbe();
    // These checks do not stop the test, so a bad exit, repeated rows and unknown rows are all
    // reported together.
    EXPECT_EQ(Probe().exitStatus, 0) << Probe().errors;
    EXPECT_TRUE(Probe().repeated.empty()) << "printed twice: " << ::testing::PrintToString(Probe().repeated);
    std::map<std::string, bool> known;
    for (const auto* answers : {&kProfileAnswers, &kEnvironmentAnswers, &kFileAnswers, &kRegistryAnswers,
                                &kLibraryAnswers, &kPathAndStringAnswers, &kMemoryAndClockAnswers})
        for (const Answer& answer : *answers)
            known[answer.row] = true;
    for (const auto& [row, result] : Probe().rows)
        EXPECT_TRUE(known.count(row)) << "a row without an answer: " << row << "\t" << result;
}

}  // namespace
