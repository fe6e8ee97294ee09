#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/standin/windows.h"
#include "tests/userdata/user_data_test.h"
#include "userdata/user_data_path.h"
#include "userdata/user_data_store.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

class UserDataPathTest : public UserDataTest {
protected:
    // Folders end in '/'; anything else is a plain file.
    void Make(const Names& names) const
    {
        for (const std::string& name : names) {
            if (name.back() == '/')
                fs::create_directories(Root() / name);
            else
                WriteBytes(Root() / name, "in the way");
        }
    }
};

struct FolderCase {
    const char* name;
    Names before;
    bool found;
    Names after;
};

TEST_F(UserDataPathTest, MakesTheMissingFoldersOneLevelAtATime)
{
    const FolderCase cases[] = {
        {"both folders exist", {"roaming/Vestrel/userdata/"}, true,
         {"roaming/", "roaming/Vestrel/", "roaming/Vestrel/userdata/"}},
        {"only the roaming folder exists", {"roaming/"}, true,
         {"roaming/", "roaming/Vestrel/", "roaming/Vestrel/userdata/"}},
        {"no roaming folder", {}, false, {}},
        {"a plain file in the way of the data folder", {"roaming/", "roaming/Vestrel"}, false,
         {"roaming/", "roaming/Vestrel"}},
        {"a plain file in the way of the user data folder", {"roaming/Vestrel/", "roaming/Vestrel/userdata"}, false,
         {"roaming/", "roaming/Vestrel/", "roaming/Vestrel/userdata"}},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Roaming());
        Make(c.before);
        InFreshProcess([&] {
            EnsureUserDataPath();
            EXPECT_EQ(std::u16string(g_userDataPath.Get()), c.found ? DataFilePath() : u"");
            EXPECT_EQ(Tree(), c.after);
        });
    }
}

TEST_F(UserDataPathTest, AFailedComputationIsRepeatedWholeAtTheNextCall)
{
    InFreshProcess([&] {
        GetUserDataStore();
        EXPECT_TRUE(g_userDataPath.IsEmpty());

        const fs::path other = Root() / "other";
        fs::create_directory(other);
        SetAppData(other);
        GetUserDataStore();
        EXPECT_EQ(std::u16string(g_userDataPath.Get()), ToWindowsPath(other) + u"\\Vestrel\\userdata\\userdata.ini");
    });
}

TEST_F(UserDataPathTest, AFoundPathStaysWhenItsFoldersGo)
{
    Make({"roaming/"});
    InFreshProcess([&] {
        EnsureUserDataPath();
        fs::remove_all(Roaming() / "Vestrel");
        EnsureUserDataPath();
        EXPECT_EQ(std::u16string(g_userDataPath.Get()), DataFilePath());
        EXPECT_EQ(Tree(), Names{"roaming/"});
    });
}

// The module's one release at unload; the folders and the file stay.
TEST_F(UserDataPathTest, UnloadingTheModuleReleasesThePath)
{
    Make({"roaming/"});
    InFreshProcess([&] {
        EnsureUserDataPath();
        ASSERT_EQ(std::u16string(g_userDataPath.Get()), DataFilePath());
        DllMain(nullptr, DLL_PROCESS_DETACH, nullptr);
        EXPECT_TRUE(g_userDataPath.IsEmpty());
        EXPECT_EQ(Tree(), (Names{"roaming/", "roaming/Vestrel/", "roaming/Vestrel/userdata/"}));
    });
}

TEST_F(UserDataPathTest, AnEmptyAppDataNamesAFolderAtTheTopOfTheDrive)
{
    setenv("APPDATA", "", 1);
    Text expanded;
    ExpandEnvironment(TEXT("%appdata%\\Vestrel\\"), expanded);
    EXPECT_EQ(std::u16string(expanded.Get()), u"\\Vestrel\\");
    expanded.Clear();
}

// Each text names an existing folder from the current folder, the undefined
// variable too, which stays in the text as written.
TEST_F(UserDataPathTest, AnAppDataThatIsNotAFullPathIsNotTaken)
{
    const struct {
        const char* name;
        const char* appData;  // unset when null
        const char* folder;
    } cases[] = {
        {"undefined", nullptr, "%appdata%/"},
        {"relative", "roaming", "roaming/"},
        {"relative to the current folder of drive Z:", "Z:roaming", "roaming/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const fs::path& entry : fs::directory_iterator(Root()))
            fs::remove_all(entry);
        Make({c.folder});
        if (c.appData)
            setenv("APPDATA", c.appData, 1);
        else
            unsetenv("APPDATA");
        InFreshProcess([&] {
            ASSERT_EQ(chdir(Root().c_str()), 0);
            GetUserDataStore();
            EXPECT_TRUE(g_userDataPath.IsEmpty());
            EXPECT_EQ(Tree(), Names{c.folder});
        });
    }
}

TEST_F(UserDataPathTest, AnAppDataLongerThanAWindowsPathFindsNothing)
{
    const fs::path deep = Root() / std::string(150, 'a') / std::string(150, 'b');
    fs::create_directories(deep);
    SetAppData(deep);
    InFreshProcess([&] {
        GetUserDataStore();
        EXPECT_TRUE(g_userDataPath.IsEmpty());
        EXPECT_TRUE(fs::is_empty(deep));
    });
}

TEST_F(UserDataPathTest, AFolderThatCannotBeMadeLeavesThePathEmpty)
{
    Make({"roaming"});
    InFreshProcess([&] {
        GetUserDataStore();
        EXPECT_TRUE(g_userDataPath.IsEmpty());
        EXPECT_EQ(Tree(), Names{"roaming"});
    });
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    fs::remove(Roaming());
    Make({"roaming/"});
    chmod(Roaming().c_str(), 0555);
    InFreshProcess([&] {
        GetUserDataStore();
        EXPECT_TRUE(g_userDataPath.IsEmpty());
    });
    chmod(Roaming().c_str(), 0755);
    EXPECT_EQ(Tree(), Names{"roaming/"});
}

TEST(ExpandEnvironment, LeavesWhatItCannotExpand)
{
    setenv("QUARVINE_ROAMING", "C:\\Users\\Anna\\AppData\\Roaming", 1);
    unsetenv("QUARVINE_UNSET");
    const struct {
        std::u16string text;
        std::u16string expected;
    } cases[] = {
        {u"C:\\no\\references\\", u"C:\\no\\references\\"},
        {u"%QUARVINE_UNSET%\\Vestrel\\", u"%QUARVINE_UNSET%\\Vestrel\\"},
        {u"%quarvine_roaming%\\Vestrel\\", u"C:\\Users\\Anna\\AppData\\Roaming\\Vestrel\\"},
        {u"50% of %QUARVINE_UNSET%", u"50% of %QUARVINE_UNSET%"},
    };
    for (const auto& c : cases) {
        Text expanded;
        ExpandEnvironment(c.text.c_str(), expanded);
        EXPECT_EQ(std::u16string(expanded.Get()), c.expected);
        expanded.Clear();
    }
    unsetenv("QUARVINE_ROAMING");
}

}  // namespace
