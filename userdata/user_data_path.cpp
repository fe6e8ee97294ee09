#include "userdata/user_data_path.h"

#include "common/full_path.h"

Text g_userDataPath;

namespace {

bool HasReference(LPCWSTR text)
{
    for (; *text; ++text)
        if (*text == '%')
            return true;
    return false;
}

bool FolderReady(LPCWSTR folder)
{
    return *folder && (GetFileAttributesW(folder) != INVALID_FILE_ATTRIBUTES || CreateDirectoryW(folder, nullptr));
}

void AppendWhenFolderReady(LPCWSTR more)
{
    if (FolderReady(g_userDataPath.Get()))
        g_userDataPath.Append(more);
    else
        g_userDataPath.Clear();
}

}  // namespace

void ExpandEnvironment(LPCWSTR text, Text& expanded)
{
    expanded.Assign(text);
    if (!HasReference(text))
        return;
    DWORD needed = ExpandEnvironmentStringsW(text, nullptr, 0);
    if (needed == 0 || needed > 0x3FFFFFFF)
        return;
    LPWSTR buffer = static_cast<LPWSTR>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(needed) + 2) * sizeof(WCHAR)));
    if (!buffer)
        return;
    // The environment may grow between the two calls; a count past the first
    // answer means the text did not fit, and the copy stands.
    DWORD written = ExpandEnvironmentStringsW(text, buffer, needed + 1);
    if (written >= 1 && written <= needed) {
        buffer[written] = 0;
        expanded.Assign(buffer);
    }
    GlobalFree(buffer);
}

void EnsureUserDataPath()
{
    if (!g_userDataPath.IsEmpty())
        return;
    ExpandEnvironment(TEXT("%appdata%\\Vestrel\\"), g_userDataPath);
    // Any other folder depends on the current folder or drive, where another
    // user may have made it first, with an id and links of their choosing.
    if (!IsFullPath(g_userDataPath.Get()))
        g_userDataPath.Clear();
    AppendWhenFolderReady(TEXT("userdata\\"));
    AppendWhenFolderReady(TEXT("userdata.ini"));
}
