// Without memory for the uploader a command still takes its entries, and
// only the version commands write their line. Runs on the module's code
// linked into this program, whose uploader nothing else here creates.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "plugin/host.h"
#include "platform/standin/testing.h"
#include "tests/support/debug_capture.h"
#include "tests/support/debug_lines.h"
#include "tests/support/host_stack.h"
#include "tests/support/installer_sandbox.h"
#include "tests/support/temp_dir.h"

PLUGIN_COMMAND(SetCurrVersion);
PLUGIN_COMMAND(SetNewVersion);
PLUGIN_COMMAND(RefreshUploadStatistics);
PLUGIN_COMMAND(UploadStatistics);
PLUGIN_COMMAND(UploadUninstallStartStatistics);

namespace {

// One command to call while memory is short, with the entries it must take and the lines it may
// write.
struct NoMemoryCase {
    void (*command)(HWND, int, LPWSTR, StackEntry**, ExtraParameters*);
    // Pushed in this order, so the last one is on top: {manual, 7} offers the number first, then
    // the text.
    std::vector<std::u16string> entries;
    std::vector<std::string> lines;
};

TEST(NoMemory, CommandsTakeTheirEntriesAndTheNextCallTriesAgain)
{
    TempDir root;
    setenv("APPDATA", WindowsPath(root.Path()).c_str(), 1);
    setenv("QUARVINE_REPORTS", (root.Path() / "reports.txt").c_str(), 1);
    HostStack stack;
    StackEntry** head = reinterpret_cast<StackEntry**>(stack.Head());
    // The commands below get null for the stack and everything else, so they depend on what Init
    // is handed here.
    Init(nullptr, stack.StringSize(), nullptr, head, reinterpret_cast<ExtraParameters*>(LoggingExtraParameters()));

    const NoMemoryCase cases[] = {
        {SetCurrVersion, {u"1.0"}, {"1.0SetCurrVersion"}},
        {SetNewVersion, {u"2.0"}, {"2.0SetNewVersion"}},
        {RefreshUploadStatistics, {u"C:\\upload"}, {}},
        {UploadStatistics, {u"5"}, {}},
        {UploadUninstallStartStatistics, {u"manual", u"7"}, {}},
    };
    for (const NoMemoryCase& c : cases) {
        for (const std::u16string& entry : c.entries)
            stack.Push(entry);
        DebugCapture debug;
        // Set after the pushes and the capture, so that the failure falls on the command and not
        // on the test's own allocations.
        FailNextAllocations(1);
        c.command(nullptr, 0, nullptr, nullptr, nullptr);
        // Clears a failure the command did not use up, which would otherwise hit the checks.
        FailNextAllocations(0);
        EXPECT_EQ(debug.Lines(), c.lines);
        EXPECT_TRUE(stack.Contents().empty());
    }

    // Memory is back and nothing was created so far, so this call starts with the marker and path
    // lines.
    DebugCapture debug;
    stack.Push(u"6");
    UploadStatistics(nullptr, 0, nullptr, nullptr, nullptr);
    const std::vector<std::string> lines = debug.Lines();
    // Stops here on a wrong count, as the checks below index up to lines[3].
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], kMarker);
    EXPECT_EQ(lines[2], "6@@UploadStatistics@@");
    EXPECT_EQ(lines[3], kSuccess);
    unsetenv("APPDATA");
    unsetenv("QUARVINE_REPORTS");
}

}  // namespace
