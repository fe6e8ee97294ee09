/*
 * Checks how the data file's path is found from APPDATA and when it is kept. A path is held in
 * g_userDataPath once its folders exist or could be made; otherwise it stays empty and a later
 * call starts over. As that global outlasts a single call, the tests that compute it do so inside
 * InFreshProcess. Two tests call ExpandEnvironment directly and look only at the text it gives.
 */
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/standin/windows.h"
#include "tests/userdata/user_data_test.h"
#include "userdata/user_data_path.h"
#include "userdata/user_data_store.h"

// Declared here so that a test can call the module's entry point itself, as an unload would.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

class UserDataPathTest : public UserDataTest {
protected:
    // Folders end in '/'; anything else is a plain file.
    void Make(const Names& names) const
    {
        // The last character decides: "roaming/" becomes a folder, "roaming" a file that blocks a
        // folder of that name. A name must not be empty, since its last character is read.
        for (const std::string& name : names) {
            if (name.back() == '/')
                fs::create_directories(Root() / name);
            else
                WriteBytes(Root() / name, "in the way");
        }
    }
};

TEST_F(UserDataPathTest, AFailedComputationIsRepeatedWholeAtTheNextCall)
{
    InFreshProcess([&] {
        // This test makes no roaming folder, so the first try has nothing to build on.
        GetUserDataStore();
        EXPECT_TRUE(g_userDataPath.IsEmpty());

        const fs::path other = Root() / "other";
        fs::create_directory(other);
        SetAppData(other);
        GetUserDataStore();
        // A path under the new folder shows that APPDATA was read again and nothing of the first
        // try was kept.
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
        // The second call saw a path already held and did not make the removed folders again.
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
        // A null last argument means an unload by FreeLibrary; at the end of a process it would
        // not be null.
        DllMain(nullptr, DLL_PROCESS_DETACH, nullptr);
        EXPECT_TRUE(g_userDataPath.IsEmpty());
        EXPECT_EQ(Tree(), (Names{"roaming/", "roaming/Vestrel/", "roaming/Vestrel/userdata/"}));
    });
}

TEST_F(UserDataPathTest, AnEmptyAppDataNamesAFolderAtTheTopOfTheDrive)
{
    // Set but empty is not the same as unset: the reference is replaced by nothing, where an
    // undefined one stays in the text.
    setenv("APPDATA", "", 1);
    Text expanded;
    ExpandEnvironment(TEXT("%appdata%\\Vestrel\\"), expanded);
    EXPECT_EQ(std::u16string(expanded.Get()), u"\\Vestrel\\");
    expanded.Clear();
}

// The variable undefined stays in the text as written, "%appdata%\Vestrel\",
// which names a folder from the current folder: not taken, though it exists.
TEST_F(UserDataPathTest, AnUndefinedAppDataIsNotTaken)
{
    Make({"%appdata%/"});
    unsetenv("APPDATA");
    InFreshProcess([&] {
        // From here the literal "%appdata%" folder could be found by a relative path, so only a
        // refusal leaves the tree unchanged.
        ASSERT_EQ(chdir(Root().c_str()), 0);
        GetUserDataStore();
        EXPECT_TRUE(g_userDataPath.IsEmpty());
        EXPECT_EQ(Tree(), Names{"%appdata%/"});
    });
}

TEST_F(UserDataPathTest, AnAppDataLongerThanAWindowsPathFindsNothing)
{
    // Each name fits the 255 bytes Linux allows, but together they pass the 260 characters of
    // MAX_PATH.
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
    // The superuser could write to the folder despite its mode, so only the first half, with a
    // file in the way, holds for it.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    fs::remove(Roaming());
    Make({"roaming/"});
    // The folder can be read and entered but not written, so it is there and yet no folder can be
    // made in it.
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
    // The third row finds an upper-case variable by a lower-case name, as Windows ignores case
    // there. In the last row the first two percent signs enclose " of ", which names no variable,
    // so the lone sign must stay too.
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
