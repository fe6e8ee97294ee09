// The installer host's side of the plug-in contract, written from the host's
// point of view so that a layout the module gets wrong shows up here. The
// stand-in host and the tests share it.
#pragma once

#include <stddef.h>

#include "platform/platform.h"

struct HostEntry {
    HostEntry* next;
    char16_t text[1];
};

typedef UINT(__cdecl* HostCallback)(int message);
typedef int(WINAPI* HostRegisterCallback)(HMODULE module, HostCallback callback);

struct HostExtraParameters {
    void* execFlags;
    void* executeCodeSegment;
    void* validateFilename;
    HostRegisterCallback registerCallback;
};

typedef void(__cdecl* HostCommand)(HWND parent, int stringSize, char16_t* variables, HostEntry** stackTop,
                                    HostExtraParameters* extra);
