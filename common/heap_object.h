// A process-wide object on the process heap, or none when no memory can be had.
#pragma once

#include <new>

#include "platform/platform.h"

template <class T>
T* NewHeapObject()
{
    void* memory = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(T));
    return memory ? new (memory) T() : nullptr;
}
