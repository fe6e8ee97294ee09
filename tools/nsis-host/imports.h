// A loaded module's imports by name, walked through its import table: what
// the host and the tests point elsewhere to watch or fail the module's
// Windows calls.
#pragma once

#include <windows.h>

#include <functional>

// Calls visit with the name and the address slot of each import by name.
void ForEachImport(HMODULE module, const std::function<void(const char* name, ULONG_PTR* slot)>& visit);

// Points the module's import of the function called name at replacement.
void PointImport(HMODULE module, const char* name, const void* replacement);

// The module's lines go to debugLine, as the exact UTF-16 it wrote: a
// debugger under Wine receives them converted to the ANSI code page. A run
// that needs a day of its own (QUARVINE_LOCAL_TIME, in seconds since 1970)
// gives the module that day: Wine's GetLocalTime follows the computer's
// clock and time zone.
void CatchModuleCalls(HMODULE module, void(WINAPI* debugLine)(LPCWSTR text));
