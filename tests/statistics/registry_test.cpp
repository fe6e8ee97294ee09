// The installed version a report falls back to when the script set none:
// each case is a fresh installer run with the registry value's raw bytes.
#include <gtest/gtest.h>

#include "tests/support/case_table.h"
#include "tests/support/installer_machine.h"

namespace {

// text as the registry holds it: UTF-16LE, with its terminator when asked.
std::string Value(const std::string& text, bool terminated = true)
{
    // The braces append two characters, the zero included; a string literal would end at the zero.
    // "2.1" becomes 6 bytes, or 8 with the terminator.
    std::string bytes;
    for (char c : text)
        bytes += {c, '\0'};
    return terminated ? bytes + std::string(2, '\0') : bytes;
}

// Describes one installer run: the value it finds, the commands it runs and the versions it must
// report.
struct RegistryCase {
    const char* name;
    // False leaves the value unwritten, which is not the same as writing an empty one.
    bool present;
    std::string bytes;
    std::vector<std::string> script;
    // An empty text here still demands a report, just one without a version.
    std::vector<std::string> sent;  // currentVersion of each report
};

// Shared by the rows where the second report matters: a found version must be repeated, and a
// missing one must stay empty.
const std::vector<std::string> kTwoReports = {"Quarvine::UploadStatistics 1", "Quarvine::UploadStatistics 2"};

// Unterminated text is accepted up to the full 520 bytes, so 260 characters come through whole.
// The 300 characters of the last row take 602 bytes with their terminator and yield no version at
// all, not the first 260.
const RegistryCase kRegistryCases[] = {
    {"a terminated value is sent, and kept for the next report", true, Value("2.1.0.5"), kTwoReports,
     {"2.1.0.5", "2.1.0.5"}},
    {"no key: an empty version", false, "", kTwoReports, {"", ""}},
    {"a set current version is sent instead", true, Value("2.1.0.5"),
     {"Quarvine::SetCurrVersion 3.0", "Quarvine::UploadStatistics 1"}, {"3.0"}},
    {"an embedded zero ends the text", true, Value("2.1") + Value("junk"), {"Quarvine::UploadStatistics 1"},
     {"2.1"}},
    {"exactly 520 bytes without a terminator: all 260 characters", true, Value(std::string(260, 'v'), false),
     {"Quarvine::UploadStatistics 1"}, {std::string(260, 'v')}},
    {"longer than the room: no version", true, Value(std::string(300, 'w')), {"Quarvine::UploadStatistics 1"},
     {""}},
};

class FillsAnEmptyCurrentVersionWithWhatTheValueHolds : public ::testing::TestWithParam<RegistryCase> {};

// Every row gets its own machine and process, so a version kept by one run cannot reach the next.
TEST_P(FillsAnEmptyCurrentVersionWithWhatTheValueHolds, Row)
{
    const RegistryCase& c = GetParam();
    InstallerMachine machine;
    machine.PutUploadLibrary(machine.InstallerFolder());
    if (c.present)
        machine.SetInstalledVersion(c.bytes);
    // Init goes first in every run, so the rows list only what follows it.
    std::vector<std::string> script = {"Quarvine::Init"};
    script.insert(script.end(), c.script.begin(), c.script.end());

    InstallerRun run = machine.Run(script);

    EXPECT_EQ(run.exitStatus, 0);
    const auto reports = machine.Reports();
    // Ends the test on a wrong count, before the loop can index past the shorter list.
    ASSERT_EQ(reports.size(), c.sent.size());
    // The current version is the third field of a report, at index 2.
    for (size_t i = 0; i < reports.size(); ++i)
        EXPECT_EQ(reports[i].at(2), c.sent[i]) << "report " << i;
}

INSTANTIATE_TEST_SUITE_P(Registry, FillsAnEmptyCurrentVersionWithWhatTheValueHolds,
                         ::testing::ValuesIn(kRegistryCases), RowName<RegistryCase>);

}  // namespace
