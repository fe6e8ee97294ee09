// Every call the module makes that can fail on Windows, failed over an
// installer's whole run (tests/faults/plan.cpp names each and how), on the
// real DLL under Wine and on the stand-in, in five modes: each call once,
// each call from then on, the process ended at each write of the data
// file, the picture application rolling the record over as each write
// fails, and a read failing once beside a second fault; from four starting
// files (tests/faults/starting_files.cpp). No crash, no hang, true lines,
// no lost byte, the daily record whole, no library from anywhere but the
// installer's folder or the one the script names, and nothing freed as the
// process ends. A process of fault-sweep runs the cases of a starting file,
// or of a second fault, loading the module afresh for each; a case that
// ends that process is named, and the rest go on in a new one. The long
// runs show the process's memory and handles flat.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <sstream>

#include "tests/faults/plan.h"
#include "tests/faults/starting_files.h"
#include "tests/support/file_bytes.h"
#include "tests/support/child_process.h"
#include "tests/support/target.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// 2015-03-07 10:00 local: the day after the one the fixture's record holds;
// the data file keeps it as day 7, month 2 (0 to 11), year 115 (since 1900).
const long long kToday = 1425722400;
const char kTodayInFile[] = "7/2/115";

std::u16string FixtureText()
{
    return FromUtf16Le(ReadBytes(USERDATA_FIXTURE));
}

class FaultSweep : public ::testing::Test {
protected:
    FaultSweep() : m_environment(ThisTarget().NewSandbox(Root()))
    {
        const Target& target = ThisTarget();
        target.SetLocalTime(m_environment, kToday);
        for (const char* folder : {"installer", "app", "work", "roaming/Vestrel/userdata", "script", "starts"})
            fs::create_directories(Root() / folder);
        m_sweep = Root() / "installer" / target.FaultSweep().filename();
        fs::copy_file(target.FaultSweep(), m_sweep);
        // The upload library where the module may load it, and copies where
        // it must not: the current folder and the folder above the installer's.
        for (const char* folder : {"installer", "app", "work", "."})
            fs::copy_file(target.UploadLibrary(), Root() / folder / "MBStatisticsUpload.dll");
        // The example installer's own script, as the package ships it.
        fs::copy_file(EXAMPLE_SCRIPT, Root() / "script" / "Example.nsi");
        fs::copy_file(INCLUDE_FILE, Root() / "script" / "Quarvine.nsh");
        for (const StartingFile& start : kStartingFiles) {
            const std::u16string text = start.text(FixtureText());
            WriteBytes(Root() / "starts" / (std::string(start.name) + ".ini"), text.empty() ? "" : Utf16Le(text));
        }
    }

    const fs::path& Root() const { return m_root.Path(); }

    // Runs fault-sweep with the arguments after its module, root, library
    // folder and APPDATA; its lines on standard output, and its exit status.
    int RunSweep(const std::vector<std::string>& arguments, std::vector<std::string>& lines) const
    {
        const Target& target = ThisTarget();
        std::vector<std::string> all = {arguments[0], target.ArgumentPath(target.Module()),
                                        target.ArgumentPath(Root()), WindowsPath(Root() / "app"),
                                        WindowsPath(Root() / "roaming")};
        all.insert(all.end(), arguments.begin() + 1, arguments.end());
        ChildProcess sweep;
        target.LaunchHost(sweep, m_sweep, all);
        sweep.environment = m_environment;
        sweep.currentFolder = Root() / "work";
        sweep.output = Root() / "sweep.txt";
        sweep.errors = Root() / "sweep-errors.txt";
        const int status = ::Run(sweep);
        lines = ReadLines(sweep.output);
        return status;
    }

    // Every case of the mode from the first on, of the functions and from
    // the starting files named, or of all; a case that ends the process is
    // named with what it left, and the sweep goes on after it. A pair that
    // no call can tell from a missing key is shown, not failed.
    void SweepAll(const char* mode, const std::vector<std::string>& only = {})
    {
        int firstCase = 0;
        for (int processes = 0; processes < 50; ++processes) {
            std::vector<std::string> lines;
            std::vector<std::string> arguments = {"sweep", kTodayInFile, mode, std::to_string(firstCase)};
            arguments.insert(arguments.end(), only.begin(), only.end());
            const int status = RunSweep(arguments, lines);
            std::string lastCase;
            std::string lastKind;
            bool swept = false;
            bool endWatched = false;
            for (std::string line : lines) {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                std::istringstream words(line);
                std::string word;
                words >> word;
                if (word == "calls") {
                    std::string start;
                    std::string function;
                    int count = 0;
                    words >> start >> function >> count;
                    m_calls[function] += count;
                } else if (word == "case") {
                    lastCase = line.substr(5);
                    std::istringstream fields(lastCase);
                    std::string index, caseMode, start, function, failure;
                    fields >> index >> caseMode >> start >> function >> failure;
                    lastKind = start + " " + function + " " + failure;
                    ++m_cases[lastKind];
                } else if (word == "unreached") {
                    --m_cases[lastKind];
                    ++m_unreached[lastKind];
                } else if (word == "exempt") {
                    std::cout << "  " << line << "\n";
                } else if (word == "fault" || word == "hung" || word == "crashed" || word == "freed") {
                    ADD_FAILURE() << line;
                } else if (word == "swept") {
                    std::cout << "  " << line << "\n";
                    EXPECT_GT(std::stoi(line.substr(6)), 0) << "no case ran";
                    swept = true;
                } else if (line == "the end watched") {
                    endWatched = true;
                }
            }
            if (swept) {
                EXPECT_EQ(status, 0);
                EXPECT_TRUE(endWatched) << "the process's end was not watched";
                return;
            }
            if (lastCase.empty()) {
                ADD_FAILURE() << "fault-sweep ended with status " << status << " before its first case:\n"
                              << ReadBytes(Root() / "sweep.txt") << ReadBytes(Root() / "sweep-errors.txt")
                              << ReadBytes(Root() / "work" / "debug-lines.txt");
                return;
            }
            ADD_FAILURE() << "case " << lastCase << " ended the process with status " << status << ":\n"
                          << ReadBytes(Root() / "sweep-errors.txt") << ReadBytes(Root() / "work" / "debug-lines.txt");
            firstCase = std::stoi(lastCase) + 1;
        }
        ADD_FAILURE() << "the sweep did not end";
    }

    // Each function of the plan must be called from some starting file, or
    // the sweep cannot fail it.
    void CheckEachCallIsMade() const
    {
        for (int i = 0; i < kFaultPlanSize; ++i) {
            const auto called = m_calls.find(kFaultPlan[i].function);
            EXPECT_TRUE(called != m_calls.end() && called->second > 0)
                << kFaultPlan[i].function << " is never called: no case fails it";
        }
    }

    // The table of cases run.
    void PrintCases() const
    {
        for (const auto& [planned, cases] : m_cases)
            std::cout << "  " << planned << ": " << cases << " cases"
                      << (m_unreached.count(planned) ? ", " + std::to_string(m_unreached.at(planned)) +
                                                           " more whose second call never came"
                                                     : "")
                      << "\n";
    }

    TempDir m_root;
    Environment m_environment;
    fs::path m_sweep;
    std::map<std::string, int> m_calls;
    std::map<std::string, int> m_cases;
    std::map<std::string, int> m_unreached;
};

// A process for each starting file, so that each ends well within a
// case's bound on a slow guest.
TEST_F(FaultSweep, EachCallFailsOnce)
{
    for (const StartingFile& start : kStartingFiles)
        SweepAll("once", {start.name});
    CheckEachCallIsMade();
    PrintCases();
}

TEST_F(FaultSweep, EachCallFailsFromThenOn)
{
    for (const StartingFile& start : kStartingFiles)
        SweepAll("lasting", {start.name});
    CheckEachCallIsMade();
    PrintCases();
}

// The upload library answers other than success here.
TEST_F(FaultSweep, TheProcessEndsAtEachWriteAndTheNextSessionRollsTheRecordOver)
{
    m_environment["QUARVINE_UPLOAD_RESULT"] = "2";
    SweepAll("ended");
    EXPECT_GT(m_cases.size(), 0u);
    PrintCases();
}

// The picture application rolls its user's record over as a write of ours
// fails because it holds the file: what it wrote stands.
TEST_F(FaultSweep, ThePictureApplicationWritesAsEachWriteFails)
{
    SweepAll("rival");
    EXPECT_GT(m_cases.size(), 0u);
    PrintCases();
}

// A read failing once beside another read failing once, an allocation
// failing once or the process ended at a write, in the same load. The
// pairs of the installer's load from the picture application's file of the
// day before, where the record is rolled over, run on every target, a
// process for each second fault, so that each ends well within a case's
// bound on a slow guest; the rest only where a case is cheap
// (tests/faults/CMakeLists.txt leaves them out under Wine).
TEST_F(FaultSweep, AReadFailsOnceBesideASecondFault)
{
    for (const char* second : {"GetPrivateProfileIntW", "GlobalAlloc", "WritePrivateProfileStringW"})
        SweepAll("pairs", {kStartingFiles[0].name, "install", second});
    EXPECT_GT(m_cases.size(), 0u);
    PrintCases();
}

TEST_F(FaultSweep, AReadFailsOnceBesideASecondFaultInTheOtherLoads)
{
    SweepAll("pairs", {kStartingFiles[0].name, "uninstall"});
    SweepAll("pairs", {kStartingFiles[1].name, kStartingFiles[2].name, kStartingFiles[3].name});
    EXPECT_GT(m_cases.size(), 0u);
    PrintCases();
}

}  // namespace

namespace {

// An installer that loops runs the whole sequence again and again, for as
// many sessions as fit in 20 seconds, up to 10,000: once the process has
// settled (100 sessions, or 5 seconds where sessions are slow), its memory
// and handles stay where they were.
class LongRun : public FaultSweep, public ::testing::WithParamInterface<const char*> {};

TEST_P(LongRun, HoldsMemoryAndHandlesFlat)
{
    std::vector<std::string> lines;
    const auto started = std::chrono::steady_clock::now();
    const int status = RunSweep({"long", "10000", "20", GetParam()}, lines);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(status, 0) << ReadBytes(Root() / "sweep.txt") << ReadBytes(Root() / "sweep-errors.txt");
    ASSERT_FALSE(lines.empty());
    int sessions = 0;
    double seconds = 0;
    int settled = 0;
    long long bytesSettled = 0;
    long long bytesAtEnd = 0;
    long handlesSettled = 0;
    long handlesAtEnd = 0;
    ASSERT_EQ(sscanf(lines.back().c_str(),
                     "long %d sessions in %lf s; after %d: %lld bytes, %ld handles; at the end: %lld bytes, %ld handles",
                     &sessions, &seconds, &settled, &bytesSettled, &handlesSettled, &bytesAtEnd, &handlesAtEnd),
              7)
        << lines.back();
    std::cout << "  " << lines.back() << "\n  starting and ending the process around them: " << wall.count() - seconds
              << " s\n";
    EXPECT_GE(sessions, 2 * settled) << "too few sessions after the process settled to tell";
    EXPECT_GT(bytesSettled, 0) << "the process's memory was not measured";
    EXPECT_LE(bytesAtEnd - bytesSettled, 64 * 1024);
    EXPECT_LE(handlesAtEnd - handlesSettled, 8);
}

INSTANTIATE_TEST_SUITE_P(ModuleLoaded, LongRun, ::testing::Values("one", "fresh"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "one" ? "OnceForAllSessions" : "AnewForEachSession";
                         });

}  // namespace
