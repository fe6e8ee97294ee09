// The installed version a report falls back to when the script set none:
// each case is a fresh installer run with the registry value's raw bytes.
#include <gtest/gtest.h>

#include "tests/support/case_table.h"
#include "tests/support/file_bytes.h"
#include "tests/support/installer_sandbox.h"

namespace {

// A row pairs the registry value's raw state with the script to run and the version expected in
// each report.
struct RegistryCase {
    const char* name;
    // When false nothing is written to the registry and bytes goes unused.
    bool present;
    // Raw bytes, so that a row decides the length, the terminator and anything behind it.
    std::string bytes;
    std::vector<std::string> script;
    // Its size is also the number of reports the run must send.
    std::vector<std::string> sent;  // currentVersion of each report
};

// Two uploads in one process show whether the second report carries the same version as the first.
const std::vector<std::string> kTwoReports = {"Quarvine::UploadStatistics 1", "Quarvine::UploadStatistics 2"};

// The limit counts bytes, two to a character: 260 characters are 520 bytes and fit, while 261, or
// 260 with a terminator, make 522 and give an empty version rather than a shortened one. In the
// embedded zero row "2.1" and its terminator take 8 bytes, and "junk" behind them is ignored.
const RegistryCase kRegistryCases[] = {
    {"a terminated value is sent, and kept for the next report", true, Utf16Value("2.1.0.5"), kTwoReports,
     {"2.1.0.5", "2.1.0.5"}},
    {"no key: an empty version", false, "", kTwoReports, {"", ""}},
    {"a set current version is sent instead", true, Utf16Value("2.1.0.5"),
     {"Quarvine::SetCurrVersion 3.0", "Quarvine::UploadStatistics 1"}, {"3.0"}},
    {"an embedded zero ends the text", true, Utf16Value("2.1") + Utf16Value("junk"), {"Quarvine::UploadStatistics 1"},
     {"2.1"}},
    {"exactly 520 bytes without a terminator: all 260 characters", true, Utf16Value(std::string(260, 'v'), false),
     {"Quarvine::UploadStatistics 1"}, {std::string(260, 'v')}},
    // The room is 520 bytes: a terminator that does not fit makes the value too long.
    {"exactly 260 characters with a terminator: no version", true, Utf16Value(std::string(260, 'x')),
     {"Quarvine::UploadStatistics 1"}, {""}},
    {"261 characters without a terminator: no version", true, Utf16Value(std::string(261, 'y'), false),
     {"Quarvine::UploadStatistics 1"}, {""}},
    {"longer than the room: no version", true, Utf16Value(std::string(300, 'w')), {"Quarvine::UploadStatistics 1"},
     {""}},
};

class FillsAnEmptyCurrentVersionWithWhatTheValueHolds : public ::testing::TestWithParam<RegistryCase> {};

// Checks only the current version of the reports; the debugger lines are not looked at here.
TEST_P(FillsAnEmptyCurrentVersionWithWhatTheValueHolds, Row)
{
    const RegistryCase& c = GetParam();
    InstallerSandbox sandbox;
    sandbox.PutUploadLibrary(sandbox.InstallerFolder());
    // Written before the run, because the installer process reads it while the script uploads.
    if (c.present)
        sandbox.SetInstalledVersion(c.bytes);
    std::vector<std::string> script = {"Quarvine::Init"};
    script.insert(script.end(), c.script.begin(), c.script.end());

    InstallerRun run = sandbox.Run(script);

    EXPECT_EQ(run.exitStatus, 0);
    const auto reports = sandbox.Reports();
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(reports.size(), c.sent.size());
    for (size_t i = 0; i < reports.size(); ++i)
        EXPECT_EQ(reports[i].currentVersion, c.sent[i]) << "report " << i;
}

INSTANTIATE_TEST_SUITE_P(Registry, FillsAnEmptyCurrentVersionWithWhatTheValueHolds,
                         ::testing::ValuesIn(kRegistryCases), RowName<RegistryCase>);

}  // namespace
