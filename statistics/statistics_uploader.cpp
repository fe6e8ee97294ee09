#include "statistics/statistics_uploader.h"

#include "common/full_path.h"
#include "common/heap_object.h"

namespace {

const WCHAR kMarkerLine[] = TEXT("***XXXXXXXXXXXXXXXXX****");

StatisticsUploader* g_statisticsUploader = nullptr;

}  // namespace

StatisticsUploader* GetStatisticsUploader()
{
    if (!g_statisticsUploader)
        g_statisticsUploader = NewHeapObject<StatisticsUploader>();
    return g_statisticsUploader;
}

StatisticsUploader::StatisticsUploader() : fixedCode(8), uploadEntry(nullptr)
{
    WCHAR path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    path[MAX_PATH - 1] = 0;
    OutputDebugStringW(kMarkerLine);
    OutputDebugStringW(path);
    // A cut path names some other folder; nothing is loaded from there.
    if (length == 0 || length >= MAX_PATH)
        return;
    PathRemoveFileSpecW(path);
    BindFrom(path);
}

void StatisticsUploader::Reload(LPCWSTR directory)
{
    WCHAR path[MAX_PATH] = {};
    OutputDebugStringW(kMarkerLine);
    OutputDebugStringW(directory);
    // A directory that does not fit would be cut to another one, and one
    // that is not a full path would let the current folder or the library
    // search pick the file: an elevated installer would load a planted copy.
    if (lstrlenW(directory) >= MAX_PATH || !IsFullPath(directory))
        return;
    lstrcpyW(path, directory);
    BindFrom(path);
}

// Loads the upload library from directory; when it loads, its entry (or
// none) replaces the binding. A failed append leaves no library name, and
// the loader would complete a bare folder name with ".dll": load nothing then.
void StatisticsUploader::BindFrom(LPWSTR directory)
{
    if (!PathAppendW(directory, kUploadLibraryName))
        return;
    HMODULE library = LoadLibraryW(directory);
    if (!library)
        return;
    FARPROC entry = GetProcAddress(library, kUploadEntryName);
    uploadEntry = reinterpret_cast<StatisticsUploadProc>(reinterpret_cast<void (*)()>(entry));
}
