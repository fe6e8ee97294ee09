// The two shell path calls, with the results Windows gives for them.
#include <string>

#include "platform/standin/faults.h"

namespace {

bool IsUnc(LPCWSTR path)
{
    return path[0] == '\\' && path[1] == '\\';
}

bool IsRelative(LPCWSTR path)
{
    return path[0] != '\\' && !(path[0] && path[1] == ':');
}

// The part of the path that ".." never removes: "C:\", "C:", "\\server\" or "\".
size_t RootLength(const std::u16string& path)
{
    if (path.size() >= 2 && path[1] == ':')
        return path.size() > 2 && path[2] == '\\' ? 3 : 2;
    if (IsUnc(path.c_str())) {
        size_t server = path.find('\\', 2);
        return server == std::u16string::npos ? path.size() : server + 1;
    }
    return !path.empty() && path[0] == '\\' ? 1 : 0;
}

// Drops "." names and folds ".." into the name before it. A ".." that
// reaches the start of a relative path leaves its root, "\": the result
// of an append is never a path above the one given.
std::u16string Canonical(const std::u16string& path)
{
    size_t root = RootLength(path);
    std::u16string out = path.substr(0, root);
    for (size_t begin = root; begin <= path.size();) {
        size_t end = path.find('\\', begin);
        if (end == std::u16string::npos)
            end = path.size();
        const std::u16string name = path.substr(begin, end - begin);
        if (name == u"..") {
            size_t cut = out.rfind('\\');
            out.erase(cut == std::u16string::npos || cut < root ? root : cut);
            if (root == 0 && out.empty()) {
                out = u"\\";
                root = 1;
            }
        } else if (name != u".") {
            if (out.size() > root)
                out += '\\';
            out += name;
        }
        begin = end + 1;
    }
    return out.empty() ? u"\\" : out;
}

}  // namespace

extern "C" {

BOOL WINAPI PathRemoveFileSpecW(LPWSTR path)
{
    if (!path || CallFails("PathRemoveFileSpecW"))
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
    if (CallFails("PathAppendW")) {
        path[0] = 0;
        return FALSE;
    }
    if (!IsUnc(more))
        while (*more == '\\')
            ++more;
    std::u16string combined = path;
    if (*more && (!*path || !IsRelative(more))) {
        combined = more;
    } else if (*more) {
        if (combined.back() != '\\')
            combined += '\\';
        combined += more;
    }
    if (combined.size() >= MAX_PATH) {
        path[0] = 0;
        return FALSE;
    }
    combined = Canonical(combined);
    combined.copy(path, combined.size());
    path[combined.size()] = 0;
    return TRUE;
}

}
