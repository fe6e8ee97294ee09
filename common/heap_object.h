// A process-wide object on the process heap, or none when no memory can be had.
// The module takes all its memory from GlobalAlloc, which the installer's
// stack entries need anyway: one allocator to import rather than two.
#pragma once

#include <new>

#include "platform/platform.h"

template <class T>
T* NewHeapObject()
{
    void* memory = GlobalAlloc(GPTR, sizeof(T));
    return memory ? new (memory) T() : nullptr;
}
