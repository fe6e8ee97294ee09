#include <gtest/gtest.h>

#include <algorithm>

#include "platform/standin/testing.h"
#include "platform/standin/windows.h"

namespace {

const SIZE_T kBytes = 64;

bool AllZero(const void* block)
{
    const BYTE* bytes = static_cast<const BYTE*>(block);
    return std::all_of(bytes, bytes + kBytes, [](BYTE b) { return b == 0; });
}

TEST(Memory, BlocksAreZeroedOnlyWhenAsked)
{
    void* global = GlobalAlloc(GPTR, kBytes);
    void* globalAsIs = GlobalAlloc(GMEM_FIXED, kBytes);
    ASSERT_TRUE(global && globalAsIs);
    EXPECT_TRUE(AllZero(global));
    EXPECT_FALSE(AllZero(globalAsIs)) << "code that counts on zeros without asking fails here";
    EXPECT_EQ(GlobalFree(global), nullptr);
    EXPECT_EQ(GlobalFree(globalAsIs), nullptr);
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST(Memory, FailedAllocationsGiveNothing)
{
    // The count covers both kinds of block: the next two calls fail, the third succeeds.
    FailNextAllocations(2);
    EXPECT_EQ(GlobalAlloc(GPTR, kBytes), nullptr);
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, kBytes), nullptr);
    void* block = GlobalAlloc(GPTR, kBytes);
    EXPECT_NE(block, nullptr);
    GlobalFree(block);
    // The largest SIZE_T would wrap if anything were added to it; the call must fail, not return a
    // small block.
    EXPECT_EQ(GlobalAlloc(GPTR, static_cast<SIZE_T>(-1)), nullptr);
}

// What would corrupt a Windows heap, and a movable block, which the module
// never asks for, stop the process with a message.
TEST(MemoryDeathTest, MisuseFailsLoudly)
{
    EXPECT_DEATH(GlobalFree(new char[kBytes]), "GlobalFree: not a block from GlobalAlloc");
    EXPECT_DEATH(GlobalAlloc(GMEM_ZEROINIT | 0x0002, kBytes), "GlobalAlloc: the module does not ask for this");
}

}  // namespace
