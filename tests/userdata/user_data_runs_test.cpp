// The daily record as installers leave it: each case is a fresh installer
// run that reports once, checked by the bytes of userdata.ini and the user
// id and date the report carried.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>

#include "tests/support/case_table.h"
#include "tests/support/file_bytes.h"
#include "tests/support/installer_sandbox.h"
#include "tests/support/placeholders.h"

namespace {

namespace fs = std::filesystem;

const char kUntouched[] = "@untouched";  // the file is as the case left it
const char kNoFile[] = "@none";          // there is no file

struct RecordCase {
    const char* name;
    std::function<void(InstallerSandbox&)> prepare;
    const char* before;  // the file's content before the run, or kNoFile
    std::string after;   // its content after, kUntouched or kNoFile; @DATE@ stands for today's record keys
    const char* userId;
};

fs::path DataFile(const InstallerSandbox& sandbox)
{
    return sandbox.RoamingFolder() / "Vestrel" / "userdata" / "userdata.ini";
}

// Today's date keys as the record holds them (month 0-11, years since 1900),
// each followed by a line end; the month is absent in January, as it reads 0.
std::string DateKeys(const std::string& today, bool withJanuary)
{
    const int year = std::stoi(today.substr(0, 4)) - 1900;
    const int month = std::stoi(today.substr(5, 2)) - 1;
    const int day = std::stoi(today.substr(8, 2));
    std::string keys = "Day=" + std::to_string(day) + "\r\n";
    if (month != 0 || withJanuary)
        keys += "Month=" + std::to_string(month) + "\r\n";
    return keys + "Year=" + std::to_string(year) + "\r\n";
}

// One installer run that reports once, against the file as the row leaves it.
class Record : public ::testing::TestWithParam<RecordCase> {};

TEST_P(Record, Row)
{
    const RecordCase& c = GetParam();
    InstallerSandbox sandbox;
    sandbox.PutUploadLibrary(sandbox.InstallerFolder());
    c.prepare(sandbox);
    std::string before = Placed(c.before, {{"@DATE@", DateKeys(sandbox.Today(), true)}});
    if (before != kNoFile) {
        fs::create_directories(DataFile(sandbox).parent_path());
        std::ofstream(DataFile(sandbox), std::ios::binary) << before;
        // An hour old, so that a write of the same bytes still shows.
        fs::last_write_time(DataFile(sandbox), fs::last_write_time(DataFile(sandbox)) - std::chrono::hours(1));
    }
    std::error_code noFile;
    const fs::file_time_type written = fs::last_write_time(DataFile(sandbox), noFile);

    InstallerRun run = sandbox.Run({"Quarvine::Init", "Quarvine::UploadStatistics 1"});

    EXPECT_EQ(run.exitStatus, 0);
    const std::string after = c.after == kUntouched ? before
                              : c.after == kNoFile  ? std::string()
                                                    : Placed(c.after, {{"@DATE@", DateKeys(sandbox.Today(), false)}});
    EXPECT_EQ(fs::exists(DataFile(sandbox)), c.after != kNoFile);
    EXPECT_EQ(ReadBytes(DataFile(sandbox)), after);
    if (c.after == kUntouched) {
        EXPECT_EQ(fs::last_write_time(DataFile(sandbox), noFile), written) << "the file was written";
    }
    if (c.after == kNoFile) {
        EXPECT_FALSE(fs::is_directory(DataFile(sandbox).parent_path())) << "the data folder was made";
    }
    const auto reports = sandbox.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].reportDate, sandbox.Today());
    EXPECT_EQ(reports[0].userId, c.userId);
}

void Nothing(InstallerSandbox&) {}

std::string UserRecord(const std::string& userId, const std::string& keys)
{
    return "[LumoraUserData]\r\nUserId=" + userId + "\r\n[" + userId + "]\r\n" + keys;
}

const RecordCase kRollsOverOnlyWhenTheDayChanged[] = {
    {"first run without the file or its folders: both folders made, user 0, both counters, then the date keys",
     Nothing, kNoFile,
     "[0]\r\nUseTime=0\r\nViewPicNums=0\r\n@DATE@", "0"},
    {"same day: nothing written", Nothing,
     "[LumoraUserData]\r\nUserId=42\r\n[42]\r\n@DATE@UseTime=35\r\nViewPicNums=12\r\n", kUntouched, "42"},
    {"a new day: the date keys and counters are replaced in place", Nothing,
     "[LumoraUserData]\r\nUserId=42\r\n[42]\r\nDay=1\r\nMonth=0\r\nYear=100\r\nUseTime=35\r\nViewPicNums=12\r\n",
     "[LumoraUserData]\r\nUserId=42\r\n[42]\r\n@DATE@UseTime=0\r\nViewPicNums=0\r\n", "42"},
    {"a negative user id names a section that begins with a minus sign", Nothing,
     "[LumoraUserData]\r\nUserId=-7\r\n[-7]\r\n@DATE@UseTime=3\r\nViewPicNums=4\r\n", kUntouched, "-7"},
    {"the lowest user id keeps its whole text", Nothing,
     "[LumoraUserData]\r\nUserId=-2147483648\r\n[-2147483648]\r\n@DATE@UseTime=3\r\nViewPicNums=4\r\n", kUntouched,
     "-2147483648"},
    {"a hexadecimal user id reads as its value", Nothing,
     "[LumoraUserData]\r\nUserId=0x10\r\n[16]\r\n@DATE@UseTime=3\r\nViewPicNums=4\r\n", kUntouched, "16"},
    {"a first run in January: the missing month already reads as January",
     [](InstallerSandbox& m) { m.SetLocalTime("2016-01-15 10:00"); }, kNoFile,
     "[0]\r\nUseTime=0\r\nViewPicNums=0\r\nDay=15\r\nYear=116\r\n", "0"},
    {"a new day in the same month: of the date keys only the day is written",
     [](InstallerSandbox& m) { m.SetLocalTime("2015-03-07 10:00"); },
     "[LumoraUserData]\r\nUserId=3\r\n[3]\r\nDay=6\r\nMonth=2\r\nYear=115\r\nUseTime=40\r\nViewPicNums=9\r\n",
     UserRecord("3", "Day=7\r\nMonth=2\r\nYear=115\r\nUseTime=0\r\nViewPicNums=0\r\n"), "3"},
    {"a stored month of 7 in July: the month is 6",
     [](InstallerSandbox& m) { m.SetLocalTime("2015-07-14 10:00"); },
     "[LumoraUserData]\r\nUserId=3\r\n[3]\r\nDay=14\r\nMonth=7\r\nYear=115\r\nUseTime=40\r\nViewPicNums=9\r\n",
     UserRecord("3", "Day=14\r\nMonth=6\r\nYear=115\r\nUseTime=0\r\nViewPicNums=0\r\n"), "3"},
    {"a negative user id without its section: the section is made",
     [](InstallerSandbox& m) { m.SetLocalTime("2015-03-07 10:00"); }, "[LumoraUserData]\r\nUserId=-5\r\n",
     UserRecord("-5", "UseTime=0\r\nViewPicNums=0\r\nDay=7\r\nMonth=2\r\nYear=115\r\n"), "-5"},
};
INSTANTIATE_TEST_SUITE_P(RollsOverOnlyWhenTheDayChanged, Record, ::testing::ValuesIn(kRollsOverOnlyWhenTheDayChanged),
                         RowName<RecordCase>);

const RecordCase kWithoutTheDataFolder[] = {
    {"no roaming folder: nothing is created",
     [](InstallerSandbox& m) { fs::remove_all(m.RoamingFolder()); }, kNoFile, kNoFile, "0"},
    {"a plain file in place of the data folder",
     [](InstallerSandbox& m) { std::ofstream(m.RoamingFolder() / "Vestrel") << "in the way"; }, kNoFile,
     kNoFile, "0"},
    {"a plain file in place of the user data folder",
     [](InstallerSandbox& m) {
         fs::create_directory(m.RoamingFolder() / "Vestrel");
         std::ofstream(m.RoamingFolder() / "Vestrel" / "userdata") << "in the way";
     },
     kNoFile, kNoFile, "0"},
};
INSTANTIATE_TEST_SUITE_P(WithoutTheDataFolder, Record, ::testing::ValuesIn(kWithoutTheDataFolder),
                         RowName<RecordCase>);

// A folder that is not a full path would be found from the current folder,
// where anyone may have made it first. Both texts here name the roaming
// folder from where the installer starts.
const RecordCase kAppDataNotAFullPath[] = {
    {"a relative path", [](InstallerSandbox& m) { m.SetAppData("roaming"); }, kNoFile, kNoFile, "0"},
    {"a path rooted without a drive",
     [](InstallerSandbox& m) { m.SetAppData(WindowsPath(m.RoamingFolder()).substr(2)); }, kNoFile, kNoFile,
     "0"},
    {"a path relative to the current folder of its drive",
     [](InstallerSandbox& m) { m.SetAppData(WindowsPath(m.Root()).substr(0, 2) + "roaming"); }, kNoFile, kNoFile,
     "0"},
};
INSTANTIATE_TEST_SUITE_P(AppDataNotAFullPath, Record, ::testing::ValuesIn(kAppDataNotAFullPath),
                         RowName<RecordCase>);

// An empty APPDATA names "\Vestrel\" at the top of the current drive.
TEST(UserDataRuns, AnEmptyAppDataMakesNothingAtTheTopOfTheDrive)
{
    InstallerSandbox sandbox;
    if (!sandbox.StartFromOwnDrive())
        GTEST_SKIP() << "no drive of the test's own here: the top of the drive would be the sandbox's root";
    sandbox.PutUploadLibrary(sandbox.InstallerFolder());
    sandbox.SetAppData("");

    InstallerRun run = sandbox.Run({"Quarvine::Init", "Quarvine::UploadStatistics 1"});

    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(fs::is_empty(sandbox.Root() / "drive"));
    const auto reports = sandbox.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].userId, "0");
}

// The record and the report follow the local date, whatever the date in UTC.
const RecordCase kTheDayTurnsAtLocalMidnight[] = {
    {"31 December to 1 January, while UTC is still in the old year: every date key, the month as 0",
     [](InstallerSandbox& m) { m.SetLocalTime("2027-01-01 00:30"); },
     "[0]\r\nDay=31\r\nMonth=11\r\nYear=126\r\nUseTime=5\r\nViewPicNums=6\r\n",
     "[0]\r\nDay=1\r\nMonth=0\r\nYear=127\r\nUseTime=0\r\nViewPicNums=0\r\n", "0"},
    {"28 February to a leap day",
     [](InstallerSandbox& m) { m.SetLocalTime("2028-02-29 00:30"); },
     "[0]\r\nDay=28\r\nMonth=1\r\nYear=128\r\nUseTime=5\r\nViewPicNums=6\r\n",
     "[0]\r\nDay=29\r\nMonth=1\r\nYear=128\r\nUseTime=0\r\nViewPicNums=0\r\n", "0"},
};
INSTANTIATE_TEST_SUITE_P(TheDayTurnsAtLocalMidnight, Record, ::testing::ValuesIn(kTheDayTurnsAtLocalMidnight),
                         RowName<RecordCase>);

}  // namespace
