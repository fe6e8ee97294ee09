#include "statistics/statistics_uploader.h"

#include "common/full_path.h"
#include "common/heap_object.h"
#include "plugin/host.h"
#include "userdata/user_data_store.h"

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

// The uploader, and below it the data file's path and the store.
void ReleaseModuleObjects()
{
    ReleaseUserData();
    GlobalFree(g_statisticsUploader);
    g_statisticsUploader = nullptr;
}

StatisticsUploader::StatisticsUploader() : fixedCode(8), uploadEntry(nullptr)
{
    newVersion[0] = 0;
    currentVersion[0] = 0;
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
    // The library's own DLLs come from its folder and the system folder
    // alone: an installer narrows its process's search to the system folder
    // at start, and the installer's or current folder may be a Downloads
    // folder. A Windows 7 without the update that brings these flags refuses
    // them; the altered search order also starts in the library's folder.
    HMODULE library =
        LoadLibraryExW(directory, nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!library && GetLastError() == ERROR_INVALID_PARAMETER)
        library = LoadLibraryExW(directory, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library)
        return;
    FARPROC entry = GetProcAddress(library, kUploadEntryName);
    uploadEntry = reinterpret_cast<StatisticsUploadProc>(reinterpret_cast<void (*)()>(entry));
}
