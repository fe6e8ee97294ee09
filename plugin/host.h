// What the installer host shares with the module: its stack entries, its
// extra parameters, the command signature, and the references that
// the latest Init stored. tests/dll/check_host_contract.cpp holds them
// against NSIS's own headers.
#pragma once

#include <stddef.h>

#include "platform/platform.h"

struct StackEntry {
    StackEntry* next;
    WCHAR text[1];
};

typedef UINT(__cdecl* PluginCallbackProc)(int message);
typedef int(WINAPI* RegisterPluginCallbackProc)(HMODULE module, PluginCallbackProc callback);

struct ExtraParameters {
    LPVOID execFlags;
    LPVOID executeCodeSegment;
    LPVOID validateFilename;
    RegisterPluginCallbackProc registerPluginCallback;
};

#define PLUGIN_COMMAND(name) \
    extern "C" void __cdecl name(HWND, int, LPWSTR, StackEntry**, ExtraParameters*)

extern HMODULE g_moduleHandle;
extern int g_stringSize;
extern StackEntry** g_stackTop;
extern LPWSTR g_variables;

// Gives back everything the module made, as it is unloaded: defined by the
// layer that makes it all (statistics/statistics_uploader.cpp).
void ReleaseModuleObjects();

extern "C" UINT __cdecl PluginCallback(int message);
PLUGIN_COMMAND(Init);
