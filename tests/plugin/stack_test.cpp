/*
 * Tests the stack calls of a loaded module against a host stack: numbers and texts are pushed on
 * one side and read on the other. Init must bind a stack before a push or pop has any effect, and
 * the string size given there limits the texts. HostStack lists its contents from the top, so the
 * expected lists run in the reverse of the pushes. A pop of text returns 0 when it took an entry
 * and 1 when there was none.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/host_stack.h"
#include "tests/support/loaded_module.h"

namespace {

struct ParseCase {
    std::u16string text;
    int expected;
};

TEST(PopInt, ParsesDecimalHexadecimalAndOctalAsTheHostWrites)
{
    // A leading 0 selects octal only if an octal digit follows: "0778" is 7 * 8 + 7 = 63 and stops
    // at the 8, while "08" is read as decimal. After a minus sign neither prefix counts, so "-010"
    // is -10 and "-0x10" stops at the x. Values beyond 32 bits keep their low bits: 4294967295
    // becomes -1, and 0x123456789 becomes 0x23456789. Two long rows end in a digit at character
    // 128; their result of 0 shows that it is not read, as otherwise they would give 5 and 7.
    const ParseCase cases[] = {
        {u"0x1F", 31},
        {u"0X1f", 31},
        {u"0xAf", 175},
        {u"0x", 0},
        {u"0xG", 0},
        {u"017", 15},
        {u"0778", 63},
        {u"08", 8},
        {u"09", 9},
        {u"00x5", 0},
        {u"0", 0},
        {u"-", 0},
        {u"", 0},
        {u"-12", -12},
        {u"-010", -10},
        {u"-0x10", 0},
        {u"+5", 0},
        {u" 5", 0},
        {u"12abc", 12},
        {u"2147483647", 2147483647},
        {u"2147483648", -2147483647 - 1},
        {u"-2147483648", -2147483647 - 1},
        {u"4294967295", -1},
        {u"0x123456789", 0x23456789},
        {u"0x80000000", -2147483647 - 1},
        {u"0xFFFFFFFE", -2},
        {u"\xFF10\xFF15", 0},
        {u"1" + std::u16string(126, u'0') + u"5", 0},
        {std::u16string(127, u'0') + u"7", 0},
        {u"1" + std::u16string(200, u'x'), 1},
    };
    LoadedModule module;
    HostStack stack;
    module.Init(stack);
    for (const ParseCase& c : cases) {
        // An entry beneath the number shows that PopInt takes exactly one, even when the text does
        // not parse.
        stack.Push(u"below");
        stack.Push(c.text);
        EXPECT_EQ(module.PopInt(), c.expected) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(stack.Contents(), std::vector<std::u16string>{u"below"});
        std::u16string below;
        // Removes the lower entry so that the next case starts from an empty stack.
        stack.Pop(below);
    }
}

TEST(PopInt, EmptyStackGivesZeroAndTakesNothing)
{
    LoadedModule module;
    HostStack stack;
    module.Init(stack);
    EXPECT_EQ(module.PopInt(), 0);
    EXPECT_TRUE(stack.Contents().empty());
}

TEST(PushInt, PushesSignedDecimalText)
{
    LoadedModule module;
    HostStack stack;
    module.Init(stack);
    module.PushInt(-5);
    // The smallest int has no positive counterpart in an int, so text made by negating the value
    // first would go wrong here.
    module.PushInt(-2147483647 - 1);
    module.PushInt(0);
    module.PushInt(2147483647);
    EXPECT_EQ(stack.Contents(),
              (std::vector<std::u16string>{u"2147483647", u"0", u"-2147483648", u"-5"}));
}

TEST(PushString, KeepsTextsUpToTheHostStringSizeAndCutsLongerOnes)
{
    // The size includes the closing zero, so the longest text has 15 characters. One of 16 is cut
    // to the same 15, which is why the longest text is expected twice.
    const int size = 16;
    const std::u16string longest(size - 1, u'a');
    LoadedModule module;
    HostStack stack(size);
    module.Init(stack);

    module.PushString(longest.c_str());
    module.PushString((longest + u"b").c_str());
    module.PushString(u"");

    EXPECT_EQ(stack.Contents(), (std::vector<std::u16string>{u"", longest, longest}));
}

TEST(PopString, TakesTheHostsEntriesTopFirstWithTheirWholeText)
{
    const int size = 16;
    const std::u16string longest(size - 1, u'z');
    LoadedModule module;
    HostStack stack(size);
    module.Init(stack);
    stack.Push(longest);
    stack.Push(u"top");

    char16_t destination[size];
    EXPECT_EQ(module.PopString(destination), 0);
    EXPECT_EQ(std::u16string(destination), u"top");
    EXPECT_EQ(module.PopString(destination), 0);
    EXPECT_EQ(std::u16string(destination), longest);

    // A mark in the buffer shows that a pop from an empty stack leaves the destination as it was.
    destination[0] = u'#';
    EXPECT_EQ(module.PopString(destination), 1);
    EXPECT_EQ(destination[0], u'#');
}

// Each side frees what it pops: a double release or a leak shows under the
// sanitizers, a wrong layout in the texts both sides read.
TEST(Stack, EntriesCrossBetweenHostAndModuleBothWays)
{
    LoadedModule module;
    HostStack stack;
    module.Init(stack);

    // Pushes from the two sides alternate, and each entry but the last is then taken by the side
    // that did not push it or by its own in turn, so both must agree on the links as well as the
    // text.
    stack.Push(u"from host");
    module.PushString(u"from module");
    stack.Push(u"host again");

    std::u16string text;
    ASSERT_TRUE(stack.Pop(text));
    EXPECT_EQ(text, u"host again");
    char16_t destination[1024];
    ASSERT_EQ(module.PopString(destination), 0);
    EXPECT_EQ(std::u16string(destination), u"from module");
    ASSERT_TRUE(stack.Pop(text));
    EXPECT_EQ(text, u"from host");
    EXPECT_FALSE(stack.Pop(text));
}

TEST(Stack, BeforeInitNothingIsPushedOrPopped)
{
    LoadedModule module;
    HostStack stack;
    stack.Push(u"7");

    // Init has not run, so the module knows no stack. The calls must do nothing and give their
    // empty results, and the entry on the host's stack must remain.
    module.PushString(u"text");
    module.PushInt(5);
    char16_t destination[] = u"untouched";
    EXPECT_EQ(module.PopString(destination), 1);
    EXPECT_EQ(std::u16string(destination), u"untouched");
    EXPECT_EQ(module.PopInt(), 0);

    EXPECT_EQ(stack.Contents(), std::vector<std::u16string>{u"7"});
}

TEST(PushString, ASizeNoEntryCouldHoldPushesNothing)
{
    LoadedModule module;
    // None of these sizes leaves room even for the closing zero. The smallest int is there because
    // subtracting from it or scaling it could overflow into a size that looks usable.
    for (int size : {0, -1, -2147483647 - 1}) {
        HostStack stack(size);
        // Each pass has a new stack, so the module must be bound again before it pushes; the one
        // from the pass before no longer exists.
        module.Init(stack);
        module.PushString(u"text");
        module.PushInt(1);
        EXPECT_TRUE(stack.Contents().empty()) << size;
    }
}

}  // namespace
