/*
 * Tests the Init command of a loaded module: the debug line it writes, the callback it registers
 * with the host, and the stack it binds for later pushes. The host side is played by HostStack and
 * by a record of registrations, g_registrations, which the tests share. A test that counts
 * registrations must therefore clear that record before its first Init, and a capture must exist
 * before the Init whose line it is to see.
 */
#include <gtest/gtest.h>

#include "tests/support/debug_lines.h"
#include "tests/support/debug_capture.h"
#include "tests/support/host_stack.h"
#include "tests/support/loaded_module.h"

namespace {

TEST(Init, WritesItsLineAndRegistersAContentCallback)
{
    LoadedModule module;
    HostStack stack;
    g_registrations.clear();
    DebugCapture debug;

    module.Init(stack);

    EXPECT_EQ(debug.Lines(), std::vector<std::string>{kInit});
    // An assertion that stops the test, because the lines below index the first entry.
    ASSERT_EQ(g_registrations.size(), 1u);
    EXPECT_NE(g_registrations[0].module, nullptr);
    // The callback must answer 0 whatever the message, so the list mixes small numbers with a
    // negative one and the largest int.
    for (int message : {0, 1, 2, -1, 0x7FFFFFFF, 12345})
        EXPECT_EQ(g_registrations[0].callback(message), 0u) << message;
}

TEST(Init, SecondCallRebindsToTheNewStackAndRegistersAgain)
{
    LoadedModule module;
    HostStack first(64);
    // A size of 8 leaves room for seven characters and the end, so the eleven letters pushed below
    // arrive as "abcdefg". That shows the second Init replaced the string size as well as the
    // stack.
    HostStack second(8);
    g_registrations.clear();
    DebugCapture debug;

    module.Init(first);
    module.Init(second);
    module.PushString(u"abcdefghijk");

    EXPECT_EQ(debug.Lines(), (std::vector<std::string>{kInit, kInit}));
    ASSERT_EQ(g_registrations.size(), 2u);
    EXPECT_EQ(g_registrations[0].module, g_registrations[1].module);
    EXPECT_EQ(g_registrations[0].callback, g_registrations[1].callback);
    EXPECT_TRUE(first.Contents().empty());
    EXPECT_EQ(second.Contents(), std::vector<std::u16string>{u"abcdefg"});
}

TEST(Init, BindsEvenWhenTheHostOffersNoRegistration)
{
    LoadedModule module;
    HostStack stack;
    HostExtraParameters withoutEntry = {nullptr, nullptr, nullptr, nullptr};
    // Two hosts without registration: one gives no parameters at all, the other a structure of
    // nulls. The cast gives both items of the list the same type.
    for (HostExtraParameters* extra : {static_cast<HostExtraParameters*>(nullptr), &withoutEntry}) {
        DebugCapture debug;
        module.Command("Init")(nullptr, stack.StringSize(), nullptr, stack.Head(), extra);
        EXPECT_EQ(debug.Lines(), std::vector<std::string>{kInit});
    }
    // The push shows that the stack was bound although nothing could be registered.
    module.PushInt(4);
    EXPECT_EQ(stack.Contents(), std::vector<std::u16string>{u"4"});
}

TEST(Init, EachLoadedCopyRegistersItsOwnHandle)
{
    LoadedModule one;
    LoadedModule two;
    HostStack stack;
    g_registrations.clear();

    one.Init(stack);
    two.Init(stack);

    ASSERT_EQ(g_registrations.size(), 2u);
    // Two loaded copies have different handles, whereas two calls on one copy, tested above,
    // register the same one.
    EXPECT_NE(g_registrations[0].module, g_registrations[1].module);
}

}  // namespace
