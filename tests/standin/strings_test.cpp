/*
 * Checks lstrcpynW, wsprintfW and WideCharToMultiByte at their limits: how much they write, where
 * the terminator goes and what they return. The tests share no state; several fill a buffer with
 * '#' first, so that a unit left alone can be told from one written.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/standin/windows.h"

namespace {

TEST(lstrcpynW, CopiesAtMostBoundLessOneAndAlwaysEnds)
{
    WCHAR buffer[8];
    // A bound of 3 gives "ab" and the terminator, 1 gives the terminator alone, and 8 fills the
    // buffer exactly.
    for (int bound : {1, 3, 8}) {
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        lstrcpynW(buffer, u"abcdefghij", bound);
        EXPECT_EQ(std::u16string(buffer), std::u16string(u"abcdefghij").substr(0, bound - 1)) << bound;
    }
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // A bound of 0 leaves no room even for the terminator, so nothing is written.
    lstrcpynW(buffer, u"abc", 0);
    EXPECT_EQ(buffer[0], u'#');
}

TEST(wsprintfW, FormatsTheDirectivesTheModuleUses)
{
    WCHAR buffer[1024];
    // The smallest int is written as a difference because 2147483648 does not fit an int. The
    // count of 11 is the sign and ten digits, without the terminator.
    int written = wsprintfW(buffer, u"%d", -2147483647 - 1);
    EXPECT_EQ(std::u16string(buffer), u"-2147483648");
    EXPECT_EQ(written, 11);
    for (auto [value, text] : {std::pair<int, std::u16string>{0, u"0"}, {-1, u"-1"}, {2147483647, u"2147483647"}}) {
        wsprintfW(buffer, u"%d", value);
        EXPECT_EQ(std::u16string(buffer), text);
    }
    wsprintfW(buffer, u"%04d-%02d-%02d", 2015, 3, 7);
    EXPECT_EQ(std::u16string(buffer), u"2015-03-07");
    // The width is a minimum, so 12345 is not cut, and the sign counts towards it.
    wsprintfW(buffer, u"%04d|%03d", 12345, -5);
    EXPECT_EQ(std::u16string(buffer), u"12345|-05");
}

// A directive the module does not write would be formatted by a guess.
TEST(wsprintfWDeathTest, StopsAtADirectiveTheModuleDoesNotWrite)
{
    WCHAR buffer[1024];
    for (const char16_t* format : {u"%s", u"%u", u"%i", u"%-5d", u"%5d", u"%%", u"100%"})
        EXPECT_DEATH(wsprintfW(buffer, format, 1), "wsprintfW: the module does not ask for this") << format;
}

TEST(wsprintfW, NeverWritesMoreThanItsLimit)
{
    const std::u16string longText(3000, u'x');
    WCHAR buffer[1100];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // 1023 characters and the terminator fill 1024 units, so buffer[1024] is the first that must
    // stay untouched.
    EXPECT_EQ(wsprintfW(buffer, longText.c_str()), 1023);
    EXPECT_EQ(std::u16string(buffer), longText.substr(0, 1023));
    EXPECT_EQ(buffer[1024], u'#');
}

TEST(WideCharToMultiByte, WritesUtf8WithTheTerminatorAndTellsTheSize)
{
    // 1 byte for 'a', 4 for the surrogate pair, 2 for U+00E9, 3 for U+FFFD in place of the lone
    // surrogate and 1 for the terminator make 11.
    const WCHAR text[] = {u'a', 0xD83D, 0xDE42, u'\u00e9', 0xD83D, 0};
    ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr), 11);
    char bytes[16] = {};
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, 10, nullptr, nullptr), 0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr), 11);
    EXPECT_EQ(std::string(bytes, 11), std::string("a\xF0\x9F\x99\x82\xC3\xA9\xEF\xBF\xBD\0", 11));
    // An explicit length converts just that many units and adds no terminator.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, 1, bytes, sizeof bytes, nullptr, nullptr), 1);
    EXPECT_EQ(WideCharToMultiByte(65000, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr), 0);
}

}  // namespace
