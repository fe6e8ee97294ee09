// The commands as an installer runs them: each case is a fresh installer
// process with the upload library beside it, checked by its exact debugger
// lines and the exact reports the library received.
#include <gtest/gtest.h>

#include "tests/support/case_table.h"
#include "tests/support/debug_lines.h"
#include "tests/support/file_bytes.h"
#include "tests/support/installer_sandbox.h"
#include "tests/support/placeholders.h"

namespace {

typedef std::vector<std::string> Lines;

// A row holds what goes into one installer process and what must come out: the commands, the
// debugger lines and the reports, the last two in the order they appear.
struct CommandCase {
    const char* name;
    // Runs after Quarvine::Init, which the test puts in front, so a row that listed Init itself
    // would run it twice.
    Lines script;
    // Leaves out Init's own line, which the test adds, and names the installer's path by
    // kInstallerPlaceholder, because the path is known only once the row's sandbox exists.
    Lines linesAfterInit;
    std::vector<SentReport> reports;  // each dated today
};

// Each one code unit short of its buffer: the emoji's pair is cut in two.
const std::string kLongVersion(258, 'v');
// With the emoji's two code units behind it the text is 1024 units long, and its row expects the
// 1022 letters with neither half of the pair. Both long texts must stand above the table, which
// reads them while it is being initialized.
const std::string kLongText(1022, 't');

const CommandCase kCommandCases[] = {
    {"current version replaces the installed one",
     {"Quarvine::SetCurrVersion 1.2.0.3", "Quarvine::UploadStatistics 5"},
     {"1.2.0.3SetCurrVersion", kMarker, kInstallerPlaceholder, "5@@UploadStatistics@@", kSuccess},
     {Expected("5", "1.2.0.3", "", "0", "")}},
    {"text outside ASCII passes unchanged, to the debugger and the report",
     {"Quarvine::SetCurrVersion 版本二🙂", "Quarvine::UploadUninstallStartStatistics 2 卸载✓"},
     {"版本二🙂SetCurrVersion", kMarker, kInstallerPlaceholder, "2@@UploadUninstallStart@@卸载✓", kSuccess},
     {Expected("3", "版本二🙂", "", "2", "卸载✓")}},
    {"empty current version falls back to the registry",
     {"Quarvine::SetCurrVersion", "Quarvine::UploadStatistics 1"},
     {"SetCurrVersion", kMarker, kInstallerPlaceholder, "1@@UploadStatistics@@", kSuccess},
     {Expected("1", "2.1.0.5", "", "0", "")}},
    {"a second new version replaces the first",
     {"Quarvine::SetNewVersion 3.0", "Quarvine::SetNewVersion 3.1", "Quarvine::UploadStatistics 2"},
     {"3.0SetNewVersion", kMarker, kInstallerPlaceholder, "3.1SetNewVersion", "2@@UploadStatistics@@", kSuccess},
     {Expected("2", "2.1.0.5", "3.1", "0", "")}},
    {"event kinds in hexadecimal and negative",
     {"Quarvine::UploadStatistics 0x1F", "Quarvine::UploadStatistics -2"},
     {kMarker, kInstallerPlaceholder, "31@@UploadStatistics@@", kSuccess, "-2@@UploadStatistics@@", kSuccess},
     {Expected("31", "2.1.0.5", "", "0", ""), Expected("-2", "2.1.0.5", "", "0", "")}},
    {"an empty stack reports kind 0",
     {"Quarvine::UploadStatistics"},
     {kMarker, kInstallerPlaceholder, "0@@UploadStatistics@@", kSuccess},
     {Expected("0", "2.1.0.5", "", "0", "")}},
    {"uninstall start with a number and a text",
     {"Quarvine::UploadUninstallStartStatistics 7 manual"},
     {kMarker, kInstallerPlaceholder, "7@@UploadUninstallStart@@manual", kSuccess},
     {Expected("3", "2.1.0.5", "", "7", "manual")}},
    {"uninstall start with the number alone",
     {"Quarvine::UploadUninstallStartStatistics 7"},
     {kMarker, kInstallerPlaceholder, "7@@UploadUninstallStart@@", kSuccess},
     {Expected("3", "2.1.0.5", "", "7", "")}},
    {"uninstall start with its entries swapped",
     {"Quarvine::UploadUninstallStartStatistics manual 7"},
     {kMarker, kInstallerPlaceholder, "0@@UploadUninstallStart@@7", kSuccess},
     {Expected("3", "2.1.0.5", "", "0", "7")}},
    {"a version cut inside a surrogate pair loses the whole pair",
     {"Quarvine::SetCurrVersion " + kLongVersion + "🙂", "Quarvine::UploadStatistics 1"},
     {kLongVersion + "SetCurrVersion", kMarker, kInstallerPlaceholder, "1@@UploadStatistics@@", kSuccess},
     {Expected("1", kLongVersion.c_str(), "", "0", "")}},
    {"an uninstall text cut inside a surrogate pair loses the whole pair",
     {"Quarvine::UploadUninstallStartStatistics 2 " + kLongText + "🙂"},
     {kMarker, kInstallerPlaceholder, "2@@UploadUninstallStart@@" + kLongText, kSuccess},
     {Expected("3", "2.1.0.5", "", "2", kLongText.c_str())}},
    {"a bare version command after one with a text gets an empty text",
     {"Quarvine::SetNewVersion 3.0", "Quarvine::SetCurrVersion", "Quarvine::UploadStatistics 1"},
     {"3.0SetNewVersion", kMarker, kInstallerPlaceholder, "SetCurrVersion", "1@@UploadStatistics@@", kSuccess},
     {Expected("1", "2.1.0.5", "3.0", "0", "")}},
    {"a bare uninstall start after one with a text carries none",
     {"Quarvine::UploadUninstallStartStatistics 7 manual", "Quarvine::UploadUninstallStartStatistics"},
     {kMarker, kInstallerPlaceholder, "7@@UploadUninstallStart@@manual", kSuccess, "0@@UploadUninstallStart@@", kSuccess},
     {Expected("3", "2.1.0.5", "", "7", "manual"), Expected("3", "2.1.0.5", "", "0", "")}},
    {"the lowest number in decimal and hexadecimal, as kind and uninstall number",
     {"Quarvine::UploadStatistics -2147483648", "Quarvine::UploadStatistics 0x80000000",
      "Quarvine::UploadUninstallStartStatistics -2147483648 low"},
     {kMarker, kInstallerPlaceholder, "-2147483648@@UploadStatistics@@", kSuccess, "-2147483648@@UploadStatistics@@",
      kSuccess, "-2147483648@@UploadUninstallStart@@low", kSuccess},
     {Expected("-2147483648", "2.1.0.5", "", "0", ""), Expected("-2147483648", "2.1.0.5", "", "0", ""),
      Expected("3", "2.1.0.5", "", "-2147483648", "low")}},
    {"reload from an empty directory keeps the binding when nothing loads",
     {"Quarvine::RefreshUploadStatistics", "Quarvine::UploadStatistics 4"},
     {kMarker, kInstallerPlaceholder, kMarker, "", "4@@UploadStatistics@@", kSuccess},
     {Expected("4", "2.1.0.5", "", "0", "")}},
};

// Adds nothing to the base but the row type. Its name ties TEST_P to the instantiation below, so
// the three must change together.
class WriteTheirLinesAndReportWhatTheStackHeld : public ::testing::TestWithParam<CommandCase> {};

// Compares whole lists, so a missing, extra or reordered line or report fails the row.
TEST_P(WriteTheirLinesAndReportWhatTheStackHeld, Row)
{
    const CommandCase& c = GetParam();
    InstallerSandbox sandbox;
    // Has to be in place before the run: with no library to find, an upload ends in kNotExist
    // instead of kSuccess and no report is written.
    sandbox.PutUploadLibrary(sandbox.InstallerFolder());
    // The version expected by rows that set no current version. It differs from the ones the
    // scripts set, so a report shows which source it came from.
    sandbox.SetInstalledVersion(Utf16Value("2.1.0.5"));
    Lines script = {"Quarvine::Init"};
    script.insert(script.end(), c.script.begin(), c.script.end());

    InstallerRun run = sandbox.Run(script);

    // Placed gives the row's lines with the placeholder exchanged for this sandbox's path.
    Lines expected = Placed(c.linesAfterInit, {{kInstallerPlaceholder, sandbox.InstallerPath()}});
    expected.insert(expected.begin(), kInit);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.debugLines, expected);
    // The table cannot know the day of the run, so the row's reports are dated here before they
    // are compared.
    EXPECT_EQ(sandbox.Reports(), Dated(c.reports, sandbox.Today()));
}

// RowName turns a row's description into its test name, with '_' for anything but letters and
// digits. Descriptions must still differ after that, since GoogleTest refuses duplicate names.
INSTANTIATE_TEST_SUITE_P(Commands, WriteTheirLinesAndReportWhatTheStackHeld,
                         ::testing::ValuesIn(kCommandCases), RowName<CommandCase>);

}  // namespace
