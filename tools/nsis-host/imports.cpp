/*
 * Walks the import table of a module already loaded in memory and redirects chosen functions by
 * overwriting their address slots. ForEachImport finds the slots, PointImport replaces those of
 * one name, and CatchModuleCalls applies it. A set local time is kept in a global, filled before
 * GetLocalTime is redirected, since the replacement reads it.
 */
#include "tools/nsis-host/imports.h"

#include <stdlib.h>
#include <string.h>

void ForEachImport(HMODULE module, const std::function<void(const char* name, ULONG_PTR* slot)>& visit)
{
    BYTE* base = reinterpret_cast<BYTE*>(module);
    const IMAGE_NT_HEADERS* headers =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress)
        return;
    for (const IMAGE_IMPORT_DESCRIPTOR* library =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name; ++library) {
        // Loading overwrites the FirstThunk entries with addresses, so the names survive only in
        // the OriginalFirstThunk table; a library without one is passed over.
        if (!library->OriginalFirstThunk)
            continue;
        const IMAGE_THUNK_DATA* entry = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
        IMAGE_THUNK_DATA* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
        // The two tables run in step; an import by ordinal has no name and is not visited.
        for (; entry->u1.AddressOfData; ++entry, ++slot)
            if (!IMAGE_SNAP_BY_ORDINAL(entry->u1.Ordinal))
                visit(reinterpret_cast<const char*>(
                          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + entry->u1.AddressOfData)->Name),
                      &slot->u1.Function);
    }
}

void PointImport(HMODULE module, const char* name, const void* replacement)
{
    ForEachImport(module, [&](const char* imported, ULONG_PTR* slot) {
        if (strcmp(imported, name) != 0)
            return;
        DWORD protection;
        // The slot's page may be read-only after loading, so it is made writable for the store and
        // then given its earlier protection back.
        VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
        *slot = reinterpret_cast<ULONG_PTR>(replacement);
        VirtualProtect(slot, sizeof *slot, protection, &protection);
    });
}

namespace {

FILETIME g_setLocalTime;

// Keeps the local time that QUARVINE_LOCAL_TIME names; false when it names none.
bool ReadSetLocalTime()
{
    const char* text = getenv("QUARVINE_LOCAL_TIME");
    if (!text || !*text)
        return false;
    // FILETIME counts units of 100 nanoseconds from 1601, and 1970 began 11644473600 seconds
    // later: "86400" gives 11644560000 seconds, which is 2 January 1970, 00:00.
    const ULONGLONG secondsSince1601 = strtoll(text, nullptr, 10) + 11644473600LL;
    const ULONGLONG ticks = secondsSince1601 * 10000000ULL;
    g_setLocalTime.dwLowDateTime = static_cast<DWORD>(ticks);
    g_setLocalTime.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return true;
}

// No time zone is applied, so the module sees the set time as it stands, the same at each call.
void WINAPI GiveSetLocalTime(LPSYSTEMTIME time)
{
    FileTimeToSystemTime(&g_setLocalTime, time);
}

}  // namespace

void CatchModuleCalls(HMODULE module, void(WINAPI* debugLine)(LPCWSTR text))
{
    PointImport(module, "OutputDebugStringW", reinterpret_cast<const void*>(debugLine));
    if (ReadSetLocalTime())
        PointImport(module, "GetLocalTime", reinterpret_cast<const void*>(&GiveSetLocalTime));
}
