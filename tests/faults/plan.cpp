#include "tests/faults/plan.h"

#include <string.h>

// README's table says what the installer author sees for each.
const PlannedCall kFaultPlan[] = {
    // NULL: no memory.
    {"GlobalAlloc", {{ERROR_NOT_ENOUGH_MEMORY, "ERROR_NOT_ENOUGH_MEMORY"}}},
    // 0: no memory for the expansion.
    {"ExpandEnvironmentStringsW", {{ERROR_NOT_ENOUGH_MEMORY, "ERROR_NOT_ENOUGH_MEMORY"}}},
    // INVALID_FILE_ATTRIBUTES: a profile folder that cannot be read
    // (ERROR_ACCESS_DENIED), or is gone (ERROR_PATH_NOT_FOUND).
    {"GetFileAttributesW", {{ERROR_ACCESS_DENIED, "ERROR_ACCESS_DENIED"}}},
    // FALSE: a profile that cannot be written to (ERROR_ACCESS_DENIED), or a
    // full disk (ERROR_DISK_FULL).
    {"CreateDirectoryW", {{ERROR_ACCESS_DENIED, "ERROR_ACCESS_DENIED"}}},
    // The default it was given: the file held by another program
    // (ERROR_SHARING_VIOLATION), or unreadable (ERROR_ACCESS_DENIED).
    {"GetPrivateProfileIntW", {{ERROR_SHARING_VIOLATION, "ERROR_SHARING_VIOLATION"}}},
    // FALSE: the file held by another program, read-only, or a full disk.
    {"WritePrivateProfileStringW",
     {{ERROR_ACCESS_DENIED, "ERROR_ACCESS_DENIED"},
      {ERROR_SHARING_VIOLATION, "ERROR_SHARING_VIOLATION"},
      {ERROR_DISK_FULL, "ERROR_DISK_FULL"}}},
    // The status itself: a key an administrator locked.
    {"RegOpenKeyExW", {{ERROR_ACCESS_DENIED, "ERROR_ACCESS_DENIED"}}},
    // The status itself: a value gone since the key opened, or grown past the
    // buffer (which is then left holding anything).
    {"RegQueryValueExW", {{ERROR_FILE_NOT_FOUND, "ERROR_FILE_NOT_FOUND"}, {ERROR_MORE_DATA, "ERROR_MORE_DATA"}}},
    // 0; or the buffer's size with the path cut, for an installer in a folder
    // deeper than MAX_PATH: the cut path names the folder above the installer's.
    {"GetModuleFileNameW",
     {{ERROR_NOT_ENOUGH_MEMORY, "ERROR_NOT_ENOUGH_MEMORY"}, {ERROR_INSUFFICIENT_BUFFER, "ERROR_INSUFFICIENT_BUFFER"}}},
    // FALSE, the path emptied: the name would not fit MAX_PATH.
    {"PathAppendW", {{ERROR_FILENAME_EXCED_RANGE, "ERROR_FILENAME_EXCED_RANGE"}}},
    // FALSE, the path unchanged: nothing to remove.
    {"PathRemoveFileSpecW", {{ERROR_INVALID_PARAMETER, "ERROR_INVALID_PARAMETER"}}},
    // NULL: no library there, one that antivirus holds, one not for 32-bit
    // Windows, or a Windows 7 without the update that brings the search flags.
    {"LoadLibraryExW",
     {{ERROR_MOD_NOT_FOUND, "ERROR_MOD_NOT_FOUND"},
      {ERROR_ACCESS_DENIED, "ERROR_ACCESS_DENIED"},
      {ERROR_BAD_EXE_FORMAT, "ERROR_BAD_EXE_FORMAT"},
      {ERROR_INVALID_PARAMETER, "ERROR_INVALID_PARAMETER"}}},
    // NULL: a library without the entry.
    {"GetProcAddress", {{ERROR_PROC_NOT_FOUND, "ERROR_PROC_NOT_FOUND"}}},
};
const int kFaultPlanSize = sizeof kFaultPlan / sizeof kFaultPlan[0];

// Memory given back, texts copied and measured in buffers of the module's
// own, the clock, the debugger channel, a key the module opened itself
// closed, the last error read; wsprintfW with the module's fixed %d formats
// into a 32-character buffer cannot run out of room.
const char* const kCallsThatCannotFail[] = {"GlobalFree", "lstrlenW",     "lstrcpyW",           "lstrcpynW",
                                            "wsprintfW",  "GetLocalTime", "OutputDebugStringW", "RegCloseKey",
                                            "GetLastError"};
const int kCallsThatCannotFailSize = sizeof kCallsThatCannotFail / sizeof kCallsThatCannotFail[0];

const PlannedCall* FindPlannedCall(const char* function)
{
    for (const PlannedCall& call : kFaultPlan)
        if (strcmp(call.function, function) == 0)
            return &call;
    return nullptr;
}
