/*
 * Checks the registry calls against a folder tree that plays the hive: QUARVINE_HKLM names its
 * root, a key is a folder below that root, and a value is a file whose bytes are the data. The
 * fixture makes the key's folder and sets the variable before a test body runs; the body then
 * plants values and opens and queries the key through the Windows calls.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "platform/standin/windows.h"
#include "tests/support/temp_dir.h"

namespace {

// Must name the same folder that SetUp and WriteValue spell with forward slashes.
const WCHAR kKey[] = u"Software\\Marrowby Network\\Vestrel";

class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_root.Path() / "Software/Marrowby Network/Vestrel");
        setenv("QUARVINE_HKLM", m_root.Path().c_str(), 1);
    }
    // The environment belongs to the whole process, so the setting would otherwise outlast the
    // test.
    void TearDown() override { unsetenv("QUARVINE_HKLM"); }

    void WriteValue(const char* name, const std::string& bytes)
    {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before a test queries it.
        std::ofstream(m_root.Path() / "Software/Marrowby Network/Vestrel" / name, std::ios::binary) << bytes;
    }

    TempDir m_root;
};

TEST_F(Registry, ReadsAValueAsItsRawBytes)
{
    // UTF-16LE "2.1" with its terminator: 4 units, 8 bytes. The length is passed because the text
    // holds zeros, and "\0001" reads as a zero byte followed by the digit 1.
    WriteValue("Version", std::string("2\0.\0001\0\0\0", 8));
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    // The filler shows where writing stops: 8 bytes fill data[0] to data[3], so data[4] must still
    // be '#'.
    WCHAR data[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
    DWORD size = sizeof data;
    EXPECT_EQ(RegQueryValueExW(key, u"Version", nullptr, nullptr, reinterpret_cast<LPBYTE>(data), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(std::u16string(data), u"2.1");
    EXPECT_EQ(data[4], u'#');
    EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, nullptr, reinterpret_cast<LPBYTE>(data), &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(Registry, ATooSmallBufferAsksForMoreAndTellsTheSize)
{
    WriteValue("Version", std::string(10, 'v'));
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    BYTE data[4];
    DWORD size = sizeof data;
    EXPECT_EQ(RegQueryValueExW(key, u"Version", nullptr, nullptr, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 10u);
    RegCloseKey(key);
}

TEST_F(Registry, MissingKeysRootsAndHivesAreNotFound)
{
    HKEY key;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Nobody", 0, KEY_QUERY_VALUE, &key),
              ERROR_FILE_NOT_FOUND);
    // The path is one that exists under HKEY_LOCAL_MACHINE, so only the root handle can make this
    // fail.
    EXPECT_EQ(RegOpenKeyExW(reinterpret_cast<HKEY>(uintptr_t{0x80000001}), kKey, 0, KEY_QUERY_VALUE, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"\\Software", 0, KEY_QUERY_VALUE, &key), ERROR_BAD_PATHNAME);
    // Comes last, since the folder still exists and only the lost root may cause the failure.
    unsetenv("QUARVINE_HKLM");
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_QUERY_VALUE, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, NamesMatchRegardlessOfLetterCase)
{
    WriteValue("Version", std::string("7\0\0\0", 4));
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\marrowby network\\VESTREL", 0, KEY_QUERY_VALUE, &key),
              ERROR_SUCCESS);
    DWORD size = 0;
    // With no buffer, a size of 0 is a plain size query and succeeds, unlike a real buffer that is
    // too small.
    EXPECT_EQ(RegQueryValueExW(key, u"VERSION", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    RegCloseKey(key);
}

// What the folder holds under a value's name but is no file of bytes:
// Windows has no such value. The answer comes at once.
TEST_F(Registry, WhatIsNoValueIsNotFound)
{
    const std::filesystem::path folder = m_root.Path() / "Software/Marrowby Network/Vestrel";
    std::filesystem::create_directory(folder / "Version");
    // Opening a pipe to read blocks until a writer comes, and reading /dev/zero never ends, so a
    // query that tried either would hang.
    ASSERT_EQ(mkfifo((folder / "Pipe").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", folder / "Device");
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    for (LPCWSTR name : {u"Version", u"Pipe", u"Device", u""}) {
        BYTE data[16];
        DWORD size = sizeof data;
        EXPECT_EQ(RegQueryValueExW(key, name, nullptr, nullptr, data, &size), ERROR_FILE_NOT_FOUND);
    }
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // The folder that is no value is still a key when opened by path.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, (std::u16string(kKey) + u"\\Version").c_str(), 0, KEY_QUERY_VALUE,
                            &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

}  // namespace
