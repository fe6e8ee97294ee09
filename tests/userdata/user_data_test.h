// A user's sandbox in a temporary folder: APPDATA names its roaming folder
// (which a test creates or not), the time zone is UTC, and each scenario runs
// in a fresh process, where the module has neither computed its data path
// nor created its store.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/standin/linux_paths.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

class UserDataTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& Root() const { return m_root.Path(); }
    std::filesystem::path Roaming() const { return Root() / "roaming"; }
    std::filesystem::path DataFile() const { return Roaming() / "Vestrel" / "userdata" / "userdata.ini"; }
    // The data file's path as the module should hold it.
    std::u16string DataFilePath() const { return ToWindowsPath(DataFile()); }
    // Everything under the temporary folder, by relative name; folders end in '/'.
    std::vector<std::string> Tree() const;

private:
    TempDir m_root;
};

// APPDATA names folder, in Windows form.
void SetAppData(const std::filesystem::path& folder);

// The clock's "now": noon UTC of the day, month 1 to 12.
void SetToday(int year, int month, int day);

// Runs scenario in a child forked from the test process, whose module state
// is untouched; what fails in the child fails the test.
void InFreshProcess(const std::function<void()>& scenario);
