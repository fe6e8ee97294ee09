// The bounded pop and the allocation fallback are not exported, so these
// run on the module's code linked into the test.
#include <gtest/gtest.h>

#include "plugin/host.h"
#include "plugin/stack.h"
#include "platform/standin/testing.h"
#include "tests/support/host_stack.h"

namespace {

class BoundedPop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host's types and the module's own are declared apart, so the casts join them here.
        // Binding in SetUp gives each test a fresh stack.
        Init(nullptr, m_stack.StringSize(), nullptr, reinterpret_cast<StackEntry**>(m_stack.Head()),
             reinterpret_cast<ExtraParameters*>(LoggingExtraParameters()));
    }
    // The stack pointer is a global that outlives the fixture. Cleared here, it does not point
    // into m_stack once that is destroyed.
    void TearDown() override { g_stackTop = nullptr; }

    HostStack m_stack;
};

TEST_F(BoundedPop, NullDestinationDiscardsTheTopEntry)
{
    m_stack.Push(u"below");
    m_stack.Push(u"top");
    EXPECT_EQ(PopStringN(nullptr, 0), 0);
    EXPECT_EQ(m_stack.Contents(), std::vector<std::u16string>{u"below"});
}

TEST_F(BoundedPop, CutsToTheBoundAndZeroMeansTheHostSize)
{
    WCHAR destination[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
    // The entries are pushed in the reverse of the order in which they are popped: "xyz" meets the
    // bound of 1, "abcdef" the bound of 4.
    m_stack.Push(u"whole text");
    m_stack.Push(u"abcdef");
    m_stack.Push(u"xyz");

    // The bound counts the closing zero, so 1 leaves an empty text and 4 leaves three letters. The
    // sign still at index 4 shows that nothing is written past the bound.
    EXPECT_EQ(PopStringN(destination, 1), 0);
    EXPECT_EQ(std::u16string(destination), u"");
    EXPECT_EQ(PopStringN(destination, 4), 0);
    EXPECT_EQ(std::u16string(destination), u"abc");
    EXPECT_EQ(destination[4], u'#');

    WCHAR wide[1024];
    EXPECT_EQ(PopStringN(wide, 0), 0);
    EXPECT_EQ(std::u16string(wide), u"whole text");
    EXPECT_EQ(PopStringN(wide, 0), 1);
}

TEST_F(BoundedPop, PushWithoutMemoryLeavesTheStackAsItWas)
{
    m_stack.Push(u"kept");
    // One failure is set, so the first push is lost and the second succeeds. The stack must stay
    // usable after the failure.
    FailNextAllocations(1);
    PushString(TEXT("lost"));
    PushString(TEXT("pushed"));
    EXPECT_EQ(m_stack.Contents(), (std::vector<std::u16string>{u"pushed", u"kept"}));
}

}  // namespace
