// Global memory over malloc, fixed blocks only. Blocks are zeroed only when
// asked, and each carries at its end a tag of GlobalAlloc, so that freeing
// any other block stops the process with a message where Windows would
// corrupt its heap.
#include <malloc.h>
#include <stdlib.h>
#include <string.h>

#include "platform/standin/faults.h"
#include "platform/standin/stop.h"

namespace {

const uint32_t kGlobal = 0x424F4C47;  // "GLOB"
const unsigned char kUnset = 0xCD;    // what a block not zeroed holds

struct Tag {
    uint32_t family;
    uint32_t check;  // the family mixed with the block's address, so a stray copy does not pass
};

size_t TagOffset(void* block)
{
    return malloc_usable_size(block) - sizeof(Tag);
}

void SetTag(void* block, uint32_t family)
{
    Tag tag = {family, family ^ static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block))};
    memcpy(static_cast<char*>(block) + TagOffset(block), &tag, sizeof tag);
}

// The family that made the block, or 0 for a block of plain malloc.
uint32_t FamilyOf(void* block)
{
    if (malloc_usable_size(block) < sizeof(Tag))
        return 0;
    Tag tag;
    memcpy(&tag, static_cast<char*>(block) + TagOffset(block), sizeof tag);
    bool ours = tag.check == (tag.family ^ static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block)));
    return ours ? tag.family : 0;
}

}  // namespace

extern "C" {

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes)
{
    if (flags & ~GMEM_ZEROINIT)
        Stop("GlobalAlloc: the module does not ask for this: a block other than fixed\n");
    if (CallFails("GlobalAlloc") || bytes > static_cast<SIZE_T>(-1) - sizeof(Tag))
        return nullptr;
    void* block = malloc(bytes + sizeof(Tag));
    if (!block)
        return nullptr;
    memset(block, flags & GMEM_ZEROINIT ? 0 : kUnset, TagOffset(block));
    SetTag(block, kGlobal);
    return block;
}

// Null once freed, as on Windows.
HGLOBAL WINAPI GlobalFree(HGLOBAL memory)
{
    CountCall("GlobalFree");
    if (memory) {
        if (FamilyOf(memory) != kGlobal)
            Stop("GlobalFree: not a block from GlobalAlloc\n");
        SetTag(memory, 0);
        free(memory);
    }
    return nullptr;
}

}
