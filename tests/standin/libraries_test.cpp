#include <dlfcn.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/standin/windows.h"
#include "platform/standin/linux_paths.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

fs::path ExecutableFolder()
{
    char target[PATH_MAX] = {};
    return readlink("/proc/self/exe", target, sizeof target - 1) > 0 ? fs::path(target).parent_path() : fs::path();
}

// The file a loaded library came from, "(none)" when nothing loaded.
std::string LoadedFrom(HMODULE module)
{
    struct link_map* library = nullptr;
    if (!module || dlinfo(module, RTLD_DI_LINKMAP, &library) != 0)
        return "(none)";
    return library->l_name;
}

TEST(LoadLibraryExW, LoadsByWindowsPathAndFindsOnlyTheLibrarysOwnEntries)
{
    HMODULE library = LoadLibraryExW(ToWindowsPath(UPLOAD_STANDIN_PATH).c_str(), nullptr, 0);
    ASSERT_NE(library, nullptr);
    EXPECT_NE(GetProcAddress(library, "StatisticsUpload"), nullptr);
    EXPECT_EQ(GetProcAddress(library, "StatisticsUpload@4"), nullptr);
    EXPECT_EQ(GetProcAddress(library, "Missing"), nullptr);
    EXPECT_EQ(GetProcAddress(library, "malloc"), nullptr) << "an entry of a library it depends on";
}

TEST(LoadLibraryExW, FailsOnFoldersMissingFilesAndOtherDrives)
{
    TempDir folder;
    fs::copy_file(UPLOAD_STANDIN_PATH, folder.Path() / "upload.dll");
    const std::u16string at = ToWindowsPath(folder.Path());
    for (const std::u16string& name : {at, at + u"\\missing.dll", u"C" + at.substr(1) + u"\\upload.dll",
                                       std::u16string(u"quarvine-missing.dll"), std::u16string()})
        EXPECT_EQ(LoadLibraryExW(name.c_str(), nullptr, 0), nullptr) << std::string(name.begin(), name.end());
}

// The folders of the search order, each with its own copy of a library:
// the executable's, the current one, then those of PATH.
class LibrarySearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_before = fs::current_path();
        m_path = getenv("PATH") ? getenv("PATH") : "";
        fs::create_directories(Cwd() / "sub");
        fs::create_directories(Other());
        fs::create_directories(PathFolder());
        fs::current_path(Cwd());
        const std::u16string pathFolder = ToWindowsPath(PathFolder());
        setenv("PATH", ("C:\\Windows;" + std::string(pathFolder.begin(), pathFolder.end())).c_str(), 1);
    }
    void TearDown() override
    {
        fs::current_path(m_before);
        setenv("PATH", m_path.c_str(), 1);
        for (const fs::path& file : m_besideExecutable)
            fs::remove(file);
    }

    fs::path Cwd() const { return m_root.Path() / "cwd"; }
    fs::path Other() const { return m_root.Path() / "other"; }
    fs::path PathFolder() const { return m_root.Path() / "path"; }
    // A name of this run, so that no earlier load of it is in the process.
    std::string Unique(const std::string& name) const { return name + "-" + std::to_string(getpid()); }

    fs::path Put(const fs::path& folder, const std::string& name)
    {
        fs::copy_file(UPLOAD_STANDIN_PATH, folder / name, fs::copy_options::overwrite_existing);
        if (folder == ExecutableFolder())
            m_besideExecutable.push_back(folder / name);
        return folder / name;
    }

    TempDir m_root;
    fs::path m_before;
    std::string m_path;
    std::vector<fs::path> m_besideExecutable;
};

TEST_F(LibrarySearch, LooksWhereWindowsLooksInItsOrder)
{
    const std::string first = Unique("first");
    const fs::path beside = Put(ExecutableFolder(), first + ".dll");
    Put(Cwd(), first + ".dll");
    Put(PathFolder(), first + ".dll");
    const std::string second = Unique("second");
    const fs::path inCwd = Put(Cwd(), second + ".dll");
    Put(PathFolder(), second + ".dll");
    const std::string third = Unique("third");
    const fs::path inPath = Put(PathFolder(), third + ".dll");
    const std::string fourth = Unique("fourth");
    const fs::path below = Put(Cwd() / "sub", fourth + ".dll");
    const std::string fifth = Unique("fifth");
    const fs::path withoutExtension = Put(Cwd(), fifth);

    const struct {
        std::string name;
        fs::path loaded;
    } cases[] = {
        {first, beside},
        {second + ".DLL", inCwd},
        {third + ".dll", inPath},
        {"sub\\" + fourth + ".dll", below},
        {"sub/" + fourth, below},
        {fifth + ".", withoutExtension},
        {fifth, fs::path()},
    };
    for (const auto& c : cases) {
        const std::u16string name(c.name.begin(), c.name.end());
        EXPECT_EQ(LoadedFrom(LoadLibraryExW(name.c_str(), nullptr, 0)),
                  c.loaded.empty() ? "(none)" : c.loaded.string())
            << c.name;
    }
}

TEST_F(LibrarySearch, ANameAlreadyLoadedIsTakenWithoutSearching)
{
    const std::string name = Unique("loaded") + ".dll";
    const fs::path first = Put(Other(), name);
    const fs::path second = Put(m_root.Path(), name);
    Put(Cwd(), name);
    HMODULE loaded = LoadLibraryExW(ToWindowsPath(first).c_str(), nullptr, 0);
    ASSERT_EQ(LoadedFrom(loaded), first.string());
    ASSERT_EQ(LoadedFrom(LoadLibraryExW(ToWindowsPath(second).c_str(), nullptr, 0)), second.string());

    std::u16string upper(name.begin(), name.end());
    for (char16_t& c : upper)
        c = c >= 'a' && c <= 'z' ? static_cast<char16_t>(c - 'a' + 'A') : c;
    EXPECT_EQ(LoadLibraryExW(upper.c_str(), nullptr, 0), loaded) << "the first of the copies loaded";
    EXPECT_EQ(LoadedFrom(LoadLibraryExW((u".\\" + upper).c_str(), nullptr, 0)), (Cwd() / name).string())
        << "a relative path is searched for";
}

TEST(GetModuleFileNameW, GivesTheExecutableOnDriveZAndCutsLikeWindows)
{
    char target[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", target, sizeof target - 1), 0);
    const std::u16string expected = ToWindowsPath(target);
    ASSERT_EQ(expected.substr(0, 3), u"Z:\\");

    WCHAR path[MAX_PATH] = {};
    EXPECT_EQ(GetModuleFileNameW(nullptr, path, MAX_PATH), expected.size());
    EXPECT_EQ(std::u16string(path), expected);

    WCHAR small[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 4), 4u);
    EXPECT_EQ(std::u16string(small), expected.substr(0, 3));
}

}  // namespace
