// The stand-in host against the real module: each case is a script, run as
// a fresh installer process, and what it popped and the module wrote.
#include <gtest/gtest.h>

#include "tests/support/case_table.h"
#include "tests/support/debug_lines.h"
#include "tests/support/installer_sandbox.h"
#include "tests/support/placeholders.h"

namespace {

typedef std::vector<std::string> Lines;


// One script and what its run must give: the exit status has no field because each row expects 0.
struct HostCase {
    const char* name;
    std::string script;
    // May also name a function, as the row that runs un.onInit does.
    std::string section;
    Lines options;
    // The popped values in the order of the pops, so the last text pushed comes first. A pop that
    // finds the stack empty adds no line.
    Lines popped;
    // The installer's path differs from run to run, so rows write kInstallerPlaceholder where it
    // belongs.
    Lines debugLines;
};

// The brackets in the registry row make an empty read visible: after the delete, "[$0]" gives
// "[]". With "first second third" the command takes "first" from the top, two pops find the rest
// and the third prints nothing. Before Init the command takes nothing, so "1.0" is popped ahead of
// "kept", and its debugger line carries no version. In the /NOUNLOAD row the last Pop finds
// nothing, so the flag was not left behind as an argument. A string size of 8 counts the
// terminator, so "0123456789" comes back as "0123456".
const HostCase kHostCases[] = {
    {"string values on HKLM are written, read and deleted with their key",
     "Section Run\n"
     "  WriteRegStr HKLM \"Software\\QuarvineHost\" Version 1.5\n"
     "  ReadRegStr $0 HKLM \"Software\\QuarvineHost\" Version\n"
     "  Push \"[$0]\"\n  Pop $1\n"
     "  DeleteRegKey HKLM \"Software\\QuarvineHost\"\n"
     "  ReadRegStr $0 HKLM \"Software\\QuarvineHost\" Version\n"
     "  Push \"[$0]\"\n  Pop $1\n"
     "SectionEnd\n",
     "Run", {}, {"[1.5]", "[]"}, {}},
    {"the first argument ends on top, and a pop from an empty stack prints nothing",
     "Section \"Run\"\n"
     "  Quarvine::Init\n"
     "  Quarvine::SetCurrVersion first second third\n"
     "  Pop $0\n  Pop $0\n  Pop $0\n"
     "SectionEnd\n",
     "Run", {}, {"second", "third"}, {kInit, "firstSetCurrVersion", kMarker, kInstallerPlaceholder}},
    {"quotes, comments, continued lines and UTF-8 text",
     "Section Run\n"
     "  Push \"two words\" ; a comment\n"
     "  Push 'say \"hi\"' # another\n"
     "  Push `it's`\n"
     "  Push Grüße✓\r\n"
     "  Push con\\\n"
     "tinued\n"
     "  ; Push commented-out\n"
     "  Pop $0\n  Pop $0\n  Pop $0\n  Pop $0\n  Pop $0\n"
     "SectionEnd\n",
     "Run", {}, {"continued", "Grüße✓", "it's", "say \"hi\"", "two words"}, {}},
    {"defines, variables and escapes",
     "!define VERSION \"2.1.0.5\"\n"
     "Var Kept\n"
     "Section \"Run\"\n"
     "  Push \"${VERSION}\"\n"
     "  Pop $Kept\n"
     "  Push \"$Kept|$INSTDIR|$$0|$\\\"|$\\t|$R1x|$Undeclared|${UNDEFINED}\"\n"
     "  Pop $R2\n"
     "SectionEnd\n",
     "Run", {"--var", "INSTDIR=/opt/app"},
     {"2.1.0.5", "2.1.0.5|/opt/app|$0|\"|\t|x|$Undeclared|${UNDEFINED}"}, {}},
    {"a function runs alone",
     "Section \"Install\"\n  Push install\n  Pop $0\nSectionEnd\n"
     "Function un.onInit\n  Push function\n  Pop $0\nFunctionEnd\n"
     "Section /o \"Uninstall\"\n  Push uninstall\n  Pop $0\nSectionEnd\n",
     "un.onInit", {}, {"function"}, {}},
    {"a section with options runs alone",
     "Section \"Install\"\n  Push install\n  Pop $0\nSectionEnd\n"
     "Section /o \"Uninstall\"\n  Push uninstall\n  Pop $0\nSectionEnd\n",
     "Uninstall", {}, {"uninstall"}, {}},
    {"/NOUNLOAD and lines of other commands are passed over",
     "Section Run\n"
     "  DetailPrint \"not run\"\n"
     "  Quarvine::Init /NOUNLOAD\n"
     "  quarvine::SetNewVersion /NOUNLOAD 3.0\n"
     "  Pop $0\n"
     "SectionEnd\n",
     "Run", {}, {}, {kInit, "3.0SetNewVersion", kMarker, kInstallerPlaceholder}},
    {"a command before Init leaves the stack alone",
     "Section Run\n"
     "  Push kept\n"
     "  Quarvine::SetCurrVersion 1.0\n"
     "  Pop $0\n  Pop $0\n"
     "SectionEnd\n",
     "Run", {}, {"1.0", "kept"}, {"SetCurrVersion", kMarker, kInstallerPlaceholder}},
    {"macros, conditions and defines as makensis reads them",
     "!define ONE 1\n"
     "!macro PushBoth First Second\n"
     "  Push \"${Second}\"\n"
     "  Push \"${First}\"\n"
     "!macroend\n"
     "!define PushBoth \"!insertmacro PushBoth\"\n"
     "Section Run\n"
     "  ${PushBoth} ${ONE} \"two words\"\n"
     "  Pop $0\n  Pop $0\n"
     "!ifdef ONE\n  Push defined\n!else\n  Push undefined\n!endif\n"
     "!ifndef ONE\n  Push skipped\n  !if 1 == 1\n    !error \"not read\"\n  !endif\n!else\n  Push else\n!endif\n"
     "!if ${NSIS_CHAR_SIZE} == 2\n  Push unicode\n!endif\n"
     "!if ${NSIS_PTR_SIZE} > 4\n  Push 64-bit\n!endif\n"
     "  Pop $0\n  Pop $0\n  Pop $0\n  Pop $0\n"
     "SectionEnd\n",
     "Run", {}, {"1", "two words", "unicode", "else", "defined"}, {}},
    {"the string size cuts what is pushed",
     "Section Run\n  Quarvine::Init\n  Push 0123456789\n  Pop $0\n"
     "  Quarvine::SetNewVersion abcdefghij\nSectionEnd\n",
     "Run", {"--string-size", "8"}, {"0123456"}, {kInit, "abcdefgSetNewVersion", kMarker, kInstallerPlaceholder}},
};

class RunsThePluginCallsAndStackLinesOfTheNamedBody : public ::testing::TestWithParam<HostCase> {};

TEST_P(RunsThePluginCallsAndStackLinesOfTheNamedBody, Row)
{
    const HostCase& c = GetParam();
    InstallerSandbox sandbox;

    InstallerRun run = sandbox.RunScript(c.script, c.section, c.options);

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.popped, c.popped);
    // The path is known only once the sandbox exists, so it is filled in here and not in the
    // table.
    EXPECT_EQ(run.debugLines, Placed(c.debugLines, {{kInstallerPlaceholder, sandbox.InstallerPath()}}));
}

INSTANTIATE_TEST_SUITE_P(Host, RunsThePluginCallsAndStackLinesOfTheNamedBody,
                         ::testing::ValuesIn(kHostCases), RowName<HostCase>);

// A body that must be refused. The test sets it between "Section Run" and "SectionEnd", so a row's
// section is "Run" unless the missing name is the point.
struct ErrorCase {
    const char* name;
    const char* body;
    const char* section;
    Lines options;
    // Part of the one line expected, not the whole of it.
    const char* message;
};

// Several rows put a valid Quarvine::Init or Push ahead of the faulty line, so a host that ran the
// script line by line would leave a trace before it failed. The unclosed !ifdef and !macro rows
// also swallow the SectionEnd that the test adds, and the message must still name the missing
// directive. The macro row passes one argument for two parameters.
const ErrorCase kErrorCases[] = {
    {"a missing section", "Push a", "Install", {}, "has no section or function \"Install\""},
    {"a missing command", "Quarvine::Init\n  Quarvine::Missing", "Run", {},
     "quarvine-host: the module has no command Missing"},
    {"Push with two texts", "Quarvine::Init\n  Push a b", "Run", {}, "quarvine-host: Push takes one text"},
    {"Pop without a variable", "Quarvine::Init\n  Pop 0", "Run", {}, "quarvine-host: Pop takes one variable"},
    {"WriteRegBin with a value that is not bytes in hexadecimal", "WriteRegBin HKLM Software\\Quarvine V 0x1", "Run",
     {}, "quarvine-host: WriteRegBin takes its value as hexadecimal bytes"},
    {"a macro with an argument left out", "!macro Two A B\n  !macroend\n  !insertmacro Two 1", "Run", {},
     "quarvine-host: !insertmacro: macro \"Two\" requires 2 parameter(s), passed 1!"},
    {"an !error", "!if 2 > 1\n    !error \"stop here\"\n  !endif", "Run", {}, "quarvine-host: !error: stop here"},
    {"an !ifdef without !endif", "!ifdef ONE", "Run", {}, "quarvine-host: !if without !endif"},
    {"a !macro without !macroend", "!macro Open", "Run", {}, "quarvine-host: !macro without !macroend"},
    {"an !include not in the include folders", "!include Quarvine.nsh", "Run", {},
     "quarvine-host: !include: cannot find Quarvine.nsh"},
    {"a string size of 0", "Quarvine::Init", "Run", {"--string-size", "0"}, "usage:"},
};

class RefusesWhatMakensisWouldRefuseBeforeAnythingRuns : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RefusesWhatMakensisWouldRefuseBeforeAnythingRuns, Row)
{
    const ErrorCase& c = GetParam();
    InstallerSandbox sandbox;

    InstallerRun run =
        sandbox.RunScript(std::string("Section Run\n  ") + c.body + "\nSectionEnd\n", c.section, c.options);

    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_TRUE(run.popped.empty());
    // Exactly one line means that Init, where a row has it, wrote none of its own. The check is an
    // ASSERT because the next one reads the first line.
    ASSERT_EQ(run.debugLines.size(), 1u);
    EXPECT_NE(run.debugLines[0].find(c.message), std::string::npos) << run.debugLines[0];
}

INSTANTIATE_TEST_SUITE_P(Host, RefusesWhatMakensisWouldRefuseBeforeAnythingRuns,
                         ::testing::ValuesIn(kErrorCases), RowName<ErrorCase>);

// The large-string build of the installer: 8192-character entries through
// every command, with texts longer than each command's buffer.
TEST(Host, LargeStringEntriesPassEveryCommand)
{
    // With the terminator, 8191 characters fill an entry of 8192. The script pushes one "a" more
    // than this, and the pop must give back exactly these 8191. Each text has a letter of its own,
    // so a mix-up between commands would show in the lines.
    const std::string full(8191, 'a');
    const std::string current(8191, 'c');
    const std::string next(8191, 'n');
    const std::string directory(8191, 'd');
    // A number followed by letters up to the full entry: the digit alone must count, so this reads
    // as 5 and the value below as 7.
    const std::string kind = "5" + std::string(8190, 'x');
    const std::string value = "7" + std::string(8190, 'z');
    const std::string text(8191, 'u');
    const std::string script = "Section Run\n"
                               "  Quarvine::Init\n"
                               "  Push " + full + "a\n"
                               "  Pop $0\n"
                               "  Quarvine::SetCurrVersion " + current + "\n"
                               "  Quarvine::SetNewVersion " + next + "\n"
                               "  Quarvine::RefreshUploadStatistics " + directory + "\n"
                               "  Quarvine::UploadStatistics " + kind + "\n"
                               "  Quarvine::UploadUninstallStartStatistics " + value + " " + text + "\n"
                               "SectionEnd\n";
    InstallerSandbox sandbox;
    // The directory the script names holds no library, so the uploads depend on this copy beside
    // the installer.
    sandbox.PutUploadLibrary(sandbox.InstallerFolder());

    InstallerRun run = sandbox.RunScript(script, "Run", {"--string-size", "8192"});

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.popped, Lines{full});
    // Each text is cut to what its command keeps: 259 characters for both versions and the
    // directory, 1023 for the event text. The first marker goes with the installer's path, the
    // second with the directory given to RefreshUploadStatistics. The two uploads follow in script
    // order, each with its own success line.
    const Lines expected = {
        kInit,
        current.substr(0, 259) + "SetCurrVersion",
        kMarker,
        sandbox.InstallerPath(),
        next.substr(0, 259) + "SetNewVersion",
        kMarker,
        directory.substr(0, 259),
        "5@@UploadStatistics@@",
        kSuccess,
        "7@@UploadUninstallStart@@" + text.substr(0, 1023),
        kSuccess,
    };
    EXPECT_EQ(run.debugLines, expected);
    const auto reports = sandbox.Reports();
    // One report for each upload command. An ASSERT, since the last check indexes the second
    // report.
    ASSERT_EQ(reports.size(), 2u);
    // The versions are set once, before both uploads, so both reports must carry the same cut
    // texts as the debugger lines.
    for (const SentReport& report : reports) {
        EXPECT_EQ(report.currentVersion, current.substr(0, 259));
        EXPECT_EQ(report.newVersion, next.substr(0, 259));
    }
    // Only the uninstall upload, sent second, was given an event text.
    EXPECT_EQ(reports[1].eventText, text.substr(0, 1023));
}

}  // namespace
