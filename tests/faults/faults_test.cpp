// Every call the module makes that can fail on Windows, failed in turn over
// an installer's whole run (tests/faults/plan.cpp names each and how), on
// the real DLL under Wine and on the stand-in: no crash, no hang, true
// lines, no lost byte, the daily record whole or untouched, no library
// from anywhere but the installer's folder or the one the script names.
// One process of fault-sweep runs the cases, loading the module afresh
// for each; a case that ends that process is named, and the rest go on in
// a new one. The long runs show the process's memory and handles flat.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <sstream>

#include "tests/faults/plan.h"
#include "tests/support/file_bytes.h"
#include "tests/support/child_process.h"
#include "tests/support/target.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// 2015-03-07 10:00 local: the day after the one the fixture's record holds.
const long long kToday = 1425722400;

// The picture application's file as Windows writes it back: without the
// blank lines that any write drops.
std::string WrittenFixture()
{
    std::string bytes = ReadBytes(USERDATA_FIXTURE);
    const std::string blank("\r\0\n\0\r\0\n\0", 8);
    for (size_t at; (at = bytes.find(blank)) != std::string::npos;)
        bytes.erase(at, 4);
    return bytes;
}

class FaultSweep : public ::testing::Test {
protected:
    FaultSweep() : m_environment(ThisTarget().NewMachine(Root()))
    {
        const Target& target = ThisTarget();
        target.SetLocalTime(m_environment, kToday);
        for (const char* folder : {"installer", "app", "work", "roaming/Vestrel/userdata"})
            fs::create_directories(Root() / folder);
        m_sweep = Root() / "installer" / target.FaultSweep().filename();
        fs::copy_file(target.FaultSweep(), m_sweep);
        // The upload library where the module may load it, and copies where
        // it must not: the current folder and the folder above the installer's.
        for (const char* folder : {"installer", "app", "work", "."})
            fs::copy_file(target.UploadLibrary(), Root() / folder / "MBStatisticsUpload.dll");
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

    // Every case from the first on, failing the functions named (all when
    // none are); a case that ends the process is named with what it left,
    // and the sweep goes on after it.
    void SweepAll(const std::vector<std::string>& functions = {})
    {
        int firstCase = 0;
        for (int processes = 0; processes < 50; ++processes) {
            std::map<std::string, int> calls;
            std::vector<std::string> lines;
            std::vector<std::string> arguments = {"sweep", std::to_string(firstCase)};
            arguments.insert(arguments.end(), functions.begin(), functions.end());
            const int status = RunSweep(arguments, lines);
            std::string lastCase;
            for (const std::string& line : lines) {
                std::istringstream words(line);
                std::string word;
                words >> word;
                if (word == "calls") {
                    std::string function;
                    int count = 0;
                    words >> function >> count;
                    calls[function] += count;
                } else if (word == "case") {
                    lastCase = line.substr(5);
                    ++m_cases[lastCase.substr(lastCase.find(' ') + 1, lastCase.rfind(' ') - lastCase.find(' ') - 1)];
                } else if (word == "fault" || word == "hung" || word == "crashed") {
                    ADD_FAILURE() << line;
                } else if (word == "swept") {
                    std::cout << "  " << line << "\n";
                    EXPECT_EQ(status, 0);
                    EXPECT_GT(std::stoi(line.substr(6)), 0) << "no case ran";
                    for (int i = 0; i < kFaultPlanSize; ++i)
                        EXPECT_EQ(calls.count(kFaultPlan[i].function), 1u) << kFaultPlan[i].function;
                    for (const std::string& function : functions)
                        EXPECT_GT(calls[function], 0) << function << " was never called";
                    return;
                }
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

    // The table of cases run: each function with its failures, and how
    // many calls of it each failed in turn.
    void PrintCases() const
    {
        for (const auto& [planned, cases] : m_cases)
            std::cout << "  " << planned << ": " << cases << " cases\n";
    }

    TempDir m_root;
    Environment m_environment;
    fs::path m_sweep;
    std::map<std::string, int> m_cases;
};

TEST_F(FaultSweep, EachCallFailsInTurnOnAMachineWithThePictureApplicationsFile)
{
    WriteBytes(Root() / "fixture.ini", WrittenFixture());
    SweepAll();
    PrintCases();
}

// The data folder and file made anew: the calls that find or make them
// fail too. The upload library answers other than success here.
TEST_F(FaultSweep, EachCallFailsInTurnOnAFreshMachine)
{
    m_environment["QUARVINE_UPLOAD_RESULT"] = "2";
    SweepAll({"GetFileAttributesW", "CreateDirectoryW", "WritePrivateProfileStringW"});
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
    WriteBytes(Root() / "fixture.ini", WrittenFixture());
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
