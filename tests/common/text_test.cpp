/*
 * Checks that a Text grows by appending, accepts its own buffer as an argument, and turns empty
 * yet stays usable when memory runs out.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/text.h"
#include "platform/standin/testing.h"

namespace {

TEST(Text, StartsEmptyAndGrowsByAppending)
{
    Text text;
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(std::u16string(text.Get()), u"");
    text.Assign(TEXT("%appdata%\\Vestrel\\"));
    text.Append(TEXT("userdata\\"));
    text.Append(TEXT(""));
    text.Append(TEXT("userdata.ini"));
    EXPECT_EQ(std::u16string(text.Get()), u"%appdata%\\Vestrel\\userdata\\userdata.ini");
    // 18 characters from the first part, 9 from the second, none from the empty one and 12 from
    // the last.
    EXPECT_EQ(text.Length(), 39);
    text.Assign(TEXT(""));
    EXPECT_TRUE(text.IsEmpty());
    text.Clear();
}

TEST(Text, TakesItsOwnTextAsArgument)
{
    Text text;
    text.Assign(TEXT("abc"));
    text.Append(text.Get());
    EXPECT_EQ(std::u16string(text.Get()), u"abcabc");
    // The source lies inside the text being replaced, so it must survive until it is copied.
    text.Assign(text.Get() + 3);
    EXPECT_EQ(std::u16string(text.Get()), u"abc");
    text.Clear();
}

TEST(Text, BecomesEmptyWhenMemoryRunsOut)
{
    Text text;
    text.Assign(TEXT("kept until now"));
    FailNextAllocations(1);
    text.Append(TEXT(" and more"));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(std::u16string(text.Get()), u"");
    // The new text starts from empty; what was lost does not return.
    text.Append(TEXT("again"));
    EXPECT_EQ(std::u16string(text.Get()), u"again");
    text.Clear();
}

}  // namespace
