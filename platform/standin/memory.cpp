// Global memory over malloc. Blocks are zeroed only when asked, and each
// carries at its end a tag of GlobalAlloc, so that freeing any other block
// stops the process with a message where Windows would corrupt its heap. A movable block's handle lies in memory that cannot be
// touched, so using it as an address faults.
#include <malloc.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/standin/faults.h"

namespace {

const uint32_t kGlobal = 0x424F4C47;  // "GLOB"
const unsigned char kUnset = 0xCD;    // what a block not zeroed holds
const size_t kHandles = 4096;

struct Tag {
    uint32_t family;
    uint32_t check;  // the family mixed with the block's address, so a stray copy does not pass
};

HANDLE* g_handleBlocks = nullptr;  // the block behind each movable handle
char* g_handleSpace = nullptr;     // as many inaccessible bytes as handles

[[noreturn]] void Fail(const char* message)
{
    ssize_t written = write(STDERR_FILENO, message, strlen(message));
    (void)written;
    abort();
}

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

void Release(void* block)
{
    SetTag(block, 0);
    free(block);
}

void* Allocate(SIZE_T bytes, bool zeroed, uint32_t family)
{
    if (bytes > static_cast<SIZE_T>(-1) - sizeof(Tag))
        return nullptr;
    void* block = malloc(bytes + sizeof(Tag));
    if (!block)
        return nullptr;
    memset(block, zeroed ? 0 : kUnset, TagOffset(block));
    SetTag(block, family);
    return block;
}

// The slot of a movable handle, or -1 for any other value.
long HandleSlot(HGLOBAL handle)
{
    char* at = static_cast<char*>(handle);
    return g_handleSpace && at >= g_handleSpace && at < g_handleSpace + kHandles ? at - g_handleSpace : -1;
}

HGLOBAL NewHandle(void* block)
{
    if (!g_handleSpace) {
        void* space = mmap(nullptr, kHandles, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        void* blocks = calloc(kHandles, sizeof(HANDLE));
        if (space == MAP_FAILED || !blocks) {
            if (space != MAP_FAILED)
                munmap(space, kHandles);
            free(blocks);
            return nullptr;
        }
        g_handleSpace = static_cast<char*>(space);
        g_handleBlocks = static_cast<HANDLE*>(blocks);
    }
    for (size_t slot = 0; slot < kHandles; ++slot) {
        if (!g_handleBlocks[slot]) {
            g_handleBlocks[slot] = block;
            return g_handleSpace + slot;
        }
    }
    return nullptr;
}

}  // namespace

extern "C" {

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes)
{
    if (CallFails("GlobalAlloc"))
        return nullptr;
    void* block = Allocate(bytes, flags & GMEM_ZEROINIT, kGlobal);
    if (!block || !(flags & GMEM_MOVEABLE))
        return block;
    HGLOBAL handle = NewHandle(block);
    if (!handle)
        Release(block);
    return handle;
}

// Null once freed, as on Windows.
HGLOBAL WINAPI GlobalFree(HGLOBAL memory)
{
    CountCall("GlobalFree");
    long slot = HandleSlot(memory);
    if (slot >= 0) {
        if (!g_handleBlocks[slot])
            Fail("GlobalFree: a movable handle freed twice\n");
        Release(g_handleBlocks[slot]);
        g_handleBlocks[slot] = nullptr;
    } else if (memory) {
        if (FamilyOf(memory) != kGlobal)
            Fail("GlobalFree: not a block from GlobalAlloc\n");
        Release(memory);
    }
    return nullptr;
}

}
