// The stand-in side by side with Windows. One probe program, built natively
// on the stand-in and as probe.exe for Windows, runs every row in a fresh
// sandbox; natively its answers must be Windows' answers, and under Wine
// (QUARVINE_TARGET=wine) Wine's.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <map>

#include "tests/parity/answers.h"
#include "tests/support/case_table.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/target.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const char kKey[] = "Software\\QuarvineParity";

struct ProbeRun {
    // Stays -1 until Run's result is stored, so a ProbeRun that was never filled cannot pass the
    // check for exit status 0.
    int exitStatus = -1;
    std::map<std::string, std::string> rows;
    // Names met again after their first line; a row printed three times is listed twice here. The
    // rows map keeps the last answer printed for such a name.
    std::vector<std::string> repeated;
    std::string errors;
};

// The registry values the probe reads, as raw bytes.
std::map<std::string, std::string> RegistryValues()
{
    // Builds 270 digits, enough to cut both the 260 and the 261 character value from the same
    // text.
    std::string digits;
    for (int i = 0; i < 27; ++i)
        digits += "0123456789";
    // Exact and Longer differ by a single character, 260 against 261, to show what happens on each
    // side of that length. Embedded passes its length, 5, because a plain literal would stop at
    // the zero after "1.0" and lose the "x".
    return {
        {"Terminated", Utf16Value("2.5")},
        {"Unterminated", Utf16Value("1.2", false)},
        {"Exact", Utf16Value(digits.substr(0, 260), false)},
        {"Longer", Utf16Value(digits.substr(0, 261), false)},
        {"Embedded", Utf16Value(std::string("1.0\0x", 5), false)},
    };
}

// Creates the missing parent folders first, which is how bin comes to exist: PrepareProbe never
// creates it by itself.
void Copy(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// The probe's sandbox: the folders, files and libraries the rows name (see
// the probe's sources), its registry values and its environment.
ChildProcess PrepareProbe(const fs::path& root)
{
    const Target& target = ThisTarget();
    const fs::path work = root / "work";
    const fs::path bin = work / "bin";
    fs::create_directories(work / "dir");
    fs::create_directories(work / "folder.dll");
    std::ofstream(work / "file.txt") << "x";
    Copy(target.Probe(), bin / "probe.exe");
    Copy(target.UploadLibrary(), bin / "beside.dll");
    Copy(target.UploadLibrary(), work / "full.dll");
    ChildProcess probe;
    // This assignment replaces the whole environment, so variables of the test's own, such as
    // PARITY_WORD, have to be added after it.
    probe.environment = target.NewSandbox(root);
    probe.environment["PARITY_WORD"] = "word";
    for (const auto& [name, bytes] : RegistryValues())
        target.SetHklmValue(root, kKey, name, bytes);
    target.SetHklmValue(root, std::string(kKey) + "\\Nested\\Version", "Other", "x");
    target.Launch(probe, bin / "probe.exe", {WindowsPath(work)});
    // Rows with relative paths, such as "dir" and "new3", resolve against this folder, so it must
    // be the one that holds the prepared files.
    probe.currentFolder = work;
    probe.output = root / "rows.txt";
    probe.errors = root / "errors.txt";
    return probe;
}

ProbeRun RunProbe()
{
    TempDir sandbox;
    // Resolves symbolic links before any path is derived from the root, so the paths given to the
    // probe do not run through a linked temporary folder.
    const fs::path root = fs::canonical(sandbox.Path());
    ChildProcess probe = PrepareProbe(root);
    ProbeRun run;
    run.exitStatus = Run(probe);
    std::ifstream rows(probe.output, std::ios::binary);
    for (std::string line; std::getline(rows, line);) {
        // Windows text output ends lines with "\r\n" and getline removes just the "\n". Without
        // this trim every answer from such output would carry a stray "\r" and match nothing.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The first tab splits name from answer, so later tabs stay in the answer. A line without
        // a tab becomes a row with an empty answer: substr with npos takes the whole line as its
        // name.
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
    // Initialised on the first call and kept for the life of the process. Tests started in
    // separate processes each run the probe again.
    static const ProbeRun run = RunProbe();
    return run;
}

// A row that cannot run has not shown its answer: it fails.
void RequireProbe()
{
    if (!fs::exists(ThisTarget().Probe()))
        FAIL() << "no " << ThisTarget().Probe() << " in the Windows build (build the windows preset again)";
}

// Each row is a test of its own, naming both answers.
class Row : public ::testing::TestWithParam<Answer> {
protected:
    // A fatal failure in SetUp makes gtest leave out the test body, so Probe() is not started when
    // the program is missing.
    void SetUp() override { RequireProbe(); }
};

TEST_P(Row, AnswersAsWindowsDoes)
{
    const Answer& answer = GetParam();
    const auto printed = Probe().rows.find(answer.row);
    // Has to be fatal, since the lines below dereference the iterator.
    ASSERT_NE(printed, Probe().rows.end()) << "the probe printed no such row";
    const bool wineDeparts = answer.wine && !ThisTarget().WineVersion().empty();
    // The left side is a std::string, so the comparison is by text although both answers are plain
    // pointers.
    EXPECT_EQ(printed->second, wineDeparts ? answer.wine : answer.windows)
        << (wineDeparts ? "(Wine's own answer, which departs from Windows')" : "(Windows' answer)");
}

std::string AnswerName(const ::testing::TestParamInfo<Answer>& row)
{
    return TestName(row.param.row);
}

// gtest evaluates these generators when it is initialised in main, not during static
// initialisation, so the answer tables defined in another source file are already built.
INSTANTIATE_TEST_SUITE_P(ProfileFiles, Row, ::testing::ValuesIn(kProfileAnswers), AnswerName);
INSTANTIATE_TEST_SUITE_P(EnvironmentExpansion, Row, ::testing::ValuesIn(kEnvironmentAnswers), AnswerName);
INSTANTIATE_TEST_SUITE_P(FileAttributesAndFolders, Row, ::testing::ValuesIn(kFileAnswers), AnswerName);
INSTANTIATE_TEST_SUITE_P(Registry, Row, ::testing::ValuesIn(kRegistryAnswers), AnswerName);
INSTANTIATE_TEST_SUITE_P(LibrariesAndModulePath, Row, ::testing::ValuesIn(kLibraryAnswers), AnswerName);
INSTANTIATE_TEST_SUITE_P(ShellPathsAndStrings, Row, ::testing::ValuesIn(kPathAndStringAnswers), AnswerName);
INSTANTIATE_TEST_SUITE_P(MemoryAndClock, Row, ::testing::ValuesIn(kMemoryAndClockAnswers), AnswerName);

TEST(Parity, TheProbeRanToItsEndAndPrintedOnlyKnownRowsOnce)
{
    // FAIL returns from RequireProbe alone; this wrapper is what ends the test as well.
    ASSERT_NO_FATAL_FAILURE(RequireProbe());
    // Rows printed before a crash would still pass their own tests, so the exit status is checked
    // here, with the probe's error output as the message.
    EXPECT_EQ(Probe().exitStatus, 0) << Probe().errors;
    EXPECT_TRUE(Probe().repeated.empty()) << "printed twice: " << ::testing::PrintToString(Probe().repeated);
    std::map<std::string, bool> known;
    for (const auto* answers : {&kProfileAnswers, &kEnvironmentAnswers, &kFileAnswers, &kRegistryAnswers,
                                &kLibraryAnswers, &kPathAndStringAnswers, &kMemoryAndClockAnswers})
        for (const Answer& answer : *answers)
            known[answer.row] = true;
    // The Row tests find answers that were not printed; this loop finds the reverse, printed rows
    // with no answer. A new answer table must be added both to the list above and to the
    // instantiations.
    for (const auto& [row, result] : Probe().rows)
        EXPECT_TRUE(known.count(row)) << "a row without an answer: " << row << "\t" << result;
}

}  // namespace
