#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/standin/utf16.h"

namespace {

class ExpandEnvironmentStrings : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("QUARVINE_ROAMING", "C:\\Users\\Anna\\AppData\\Roaming", 1);
        setenv("QUARVINE_EMPTY", "", 1);
        // The value is UTF-8 and ends in a character beyond U+FFFF, which takes two units in
        // UTF-16 and counts as two in the size.
        setenv("QUARVINE_WIDE", "J\xC3\xBCrgen \xE6\x97\xA5\xF0\x9F\x93\xB7", 1);
        setenv("QUARVINE_INDIRECT", "%QUARVINE_ROAMING%", 1);
        // The name may be inherited from the shell that starts the tests.
        unsetenv("QUARVINE_UNSET");
    }
    void TearDown() override
    {
        for (const char* name : {"QUARVINE_ROAMING", "QUARVINE_EMPTY", "QUARVINE_WIDE", "QUARVINE_INDIRECT"})
            unsetenv(name);
    }
};

struct ExpandCase {
    std::u16string source;
    std::u16string expected;
};

TEST_F(ExpandEnvironmentStrings, ExpandsAsWindowsDoes)
{
    // Expansion is a single pass: the text that QUARVINE_INDIRECT brings in keeps its own percent
    // signs. A variable set to nothing vanishes, while an unset one stays as it was typed.
    const ExpandCase cases[] = {
        {u"%appdata%", u"%appdata%"},
        {u"%QUARVINE_ROAMING%\\Vestrel\\", u"C:\\Users\\Anna\\AppData\\Roaming\\Vestrel\\"},
        {u"%quarvine_roaming%\\Vestrel\\", u"C:\\Users\\Anna\\AppData\\Roaming\\Vestrel\\"},
        {u"%Quarvine_Roaming%%QUARVINE_EMPTY%x", u"C:\\Users\\Anna\\AppData\\Roaming" u"x"},
        {u"no references at all", u"no references at all"},
        {u"%QUARVINE_UNSET%\\Vestrel\\", u"%QUARVINE_UNSET%\\Vestrel\\"},
        {u"50% off", u"50% off"},
        {u"%", u"%"},
        {u"100%%", u"100%%"},
        {u"<%QUARVINE_WIDE%>", u"<J\u00FCrgen \u65E5\U0001F4F7>"},
        {u"%QUARVINE_INDIRECT%", u"%QUARVINE_ROAMING%"},
        {u"", u""},
    };
    for (const ExpandCase& c : cases) {
        const std::string name = ToUtf8(c.source.c_str());
        // The size counts the terminator: "50% off" has seven characters and needs 8.
        const DWORD needed = static_cast<DWORD>(c.expected.size() + 1);
        // No buffer and size 0 only ask for the size.
        EXPECT_EQ(ExpandEnvironmentStringsW(c.source.c_str(), nullptr, 0), needed) << name;
        WCHAR buffer[128];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(ExpandEnvironmentStringsW(c.source.c_str(), buffer, 128), needed) << name;
        EXPECT_EQ(std::u16string(buffer), c.expected) << name;
    }
}

// A buffer too small takes plain text up to one character short of its
// size, unterminated, and a value whole and terminated or not at all.
TEST_F(ExpandEnvironmentStrings, ATooSmallBufferGetsTheSizeNeededAndWhatFits)
{
    // With size 9, "word" fits whole and plain text goes on up to eight characters, giving "word
    // tai". With size 4, "word" would need five with its terminator, so only a terminator is
    // written.
    setenv("QUARVINE_WORD", "word", 1);
    const struct {
        std::u16string source;
        DWORD size;
        DWORD needed;
        std::u16string buffer;  // its first ten characters, '#' where nothing was written
    } cases[] = {
        {u"%QUARVINE_WORD% tail", 10, 10, std::u16string(u"word tail\0", 10)},
        {u"%QUARVINE_WORD% tail", 9, 10, u"word tai##"},
        {u"%QUARVINE_WORD% tail", 5, 10, std::u16string(u"word\0#####", 10)},
        {u"%QUARVINE_WORD% tail", 4, 10, std::u16string(u"\0#########", 10)},
        {u"%QUARVINE_WORD% tail", 0, 10, u"##########"},
        {u"x %QUARVINE_WORD%", 7, 7, std::u16string(u"x word\0###", 10)},
        {u"x %QUARVINE_WORD%", 6, 7, std::u16string(u"x \0#######", 10)},
        {u"%QUARVINE_UNSET%", 5, 17, u"%QUA######"},
    };
    for (const auto& c : cases) {
        WCHAR buffer[10];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(ExpandEnvironmentStringsW(c.source.c_str(), buffer, c.size), c.needed);
        // The length of 10 is given so that the comparison goes past a terminator and sees the
        // untouched rest.
        EXPECT_EQ(std::u16string(buffer, 10), c.buffer) << ToUtf8(c.source.c_str()) << " in " << c.size;
    }
    unsetenv("QUARVINE_WORD");
}

TEST_F(ExpandEnvironmentStrings, NoSourceIsAnEmptyText)
{
    WCHAR buffer[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(ExpandEnvironmentStringsW(nullptr, buffer, 4), 1u);
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(ExpandEnvironmentStrings, OfNamesThatDifferOnlyInCaseTheExactOneWins)
{
    // Linux holds both names at once, so a search that ignores case has two candidates.
    setenv("QUARVINE_CASE", "upper", 1);
    setenv("quarvine_case", "lower", 1);
    WCHAR buffer[16];
    ExpandEnvironmentStringsW(u"%QUARVINE_CASE%", buffer, 16);
    EXPECT_EQ(std::u16string(buffer), u"upper");
    ExpandEnvironmentStringsW(u"%quarvine_case%", buffer, 16);
    EXPECT_EQ(std::u16string(buffer), u"lower");
    // TearDown does not know these two names, so they are removed here.
    unsetenv("QUARVINE_CASE");
    unsetenv("quarvine_case");
}

}  // namespace
