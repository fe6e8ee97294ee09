// The two shell path calls, with the results Windows gives for them.
#include "platform/standin/windows.h"

namespace {

bool IsUnc(LPCWSTR path)
{
    return path[0] == '\\' && path[1] == '\\';
}

bool IsRelative(LPCWSTR path)
{
    return path[0] != '\\' && !(path[0] && path[1] == ':');
}

// Drops "." segments and folds ".." into the segment before it.
void Canonicalize(LPWSTR path)
{
    LPWSTR out = path;
    for (LPCWSTR in = path; *in;) {
        bool segmentStart = in == path || in[-1] == '\\';
        if (segmentStart && in[0] == '.' && (in[1] == '\\' || in[1] == 0)) {
            in += in[1] ? 2 : 1;
        } else if (segmentStart && in[0] == '.' && in[1] == '.' && (in[2] == '\\' || in[2] == 0)) {
            in += in[2] ? 3 : 2;
            if (out > path && out[-1] == '\\' && out - 1 > path)
                --out;
            while (out > path && out[-1] != '\\')
                --out;
        } else {
            *out++ = *in++;
        }
    }
    *out = 0;
}

}  // namespace

extern "C" {

BOOL WINAPI PathRemoveFileSpecW(LPWSTR path)
{
    if (!path)
        return FALSE;
    LPWSTR fileSpec = path;
    if (*path == '\\')
        fileSpec = ++path;
    if (*path == '\\')
        fileSpec = ++path;
    while (*path) {
        if (*path == '\\') {
            fileSpec = path;
        } else if (*path == ':') {
            fileSpec = ++path;
            if (*path == '\\')
                ++fileSpec;
        }
        if (*path)
            ++path;
    }
    if (!*fileSpec)
        return FALSE;
    *fileSpec = 0;
    return TRUE;
}

BOOL WINAPI PathAppendW(LPWSTR path, LPCWSTR more)
{
    if (!path || !more)
        return FALSE;
    if (!IsUnc(more))
        while (*more == '\\')
            ++more;
    WCHAR combined[MAX_PATH];
    if (!*more) {
        lstrcpynW(combined, path, MAX_PATH);
    } else if (!*path || !IsRelative(more)) {
        lstrcpynW(combined, more, MAX_PATH);
    } else {
        int length = lstrlenW(path);
        bool separator = path[length - 1] != '\\';
        if (length + (separator ? 1 : 0) + lstrlenW(more) >= MAX_PATH) {
            path[0] = 0;
            return FALSE;
        }
        lstrcpyW(combined, path);
        if (separator)
            combined[length++] = '\\';
        lstrcpyW(combined + length, more);
    }
    Canonicalize(combined);
    lstrcpyW(path, combined);
    return TRUE;
}

}
