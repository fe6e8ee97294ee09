// Global and heap memory: calloc and free, so a host written in C pushes
// entries with calloc and releases what it pops with free.
#include <stdlib.h>

#include "platform/standin/testing.h"
#include "platform/standin/windows.h"

namespace {

int g_failingAllocations = 0;

void* Allocate(SIZE_T bytes)
{
    if (g_failingAllocations > 0) {
        --g_failingAllocations;
        return nullptr;
    }
    return calloc(1, bytes ? bytes : 1);
}

}  // namespace

void FailNextAllocations(int count)
{
    g_failingAllocations = count;
}

extern "C" {

HGLOBAL WINAPI GlobalAlloc(UINT, SIZE_T bytes)
{
    return Allocate(bytes);
}

HGLOBAL WINAPI GlobalFree(HGLOBAL memory)
{
    free(memory);
    return nullptr;
}

HANDLE WINAPI GetProcessHeap()
{
    static int heap;
    return &heap;
}

LPVOID WINAPI HeapAlloc(HANDLE, DWORD, SIZE_T bytes)
{
    return Allocate(bytes);
}

BOOL WINAPI HeapFree(HANDLE, DWORD, LPVOID memory)
{
    free(memory);
    return TRUE;
}

}
