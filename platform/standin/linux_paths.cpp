#include "platform/standin/linux_paths.h"

#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/standin/utf16.h"

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool IsDriveZ(const std::string& text)
{
    return text.size() >= 2 && (text[0] == 'Z' || text[0] == 'z') && text[1] == ':';
}

// text is rooted; the result is absolute, with no "." or ".." and no empty
// names. A name before a separator loses one final '.', the last name all
// its final dots and blanks.
std::string Folded(const std::string& text)
{
    std::string out;
    for (size_t begin = 0; begin < text.size();) {
        size_t end = begin;
        while (end < text.size() && !IsSeparator(text[end]))
            ++end;
        std::string name = text.substr(begin, end - begin);
        if (end < text.size() && name.size() > 1 && name.back() == '.' && name[name.size() - 2] != '.')
            name.pop_back();
        if (name == "..")
            out.erase(out.empty() ? 0 : out.rfind('/'));
        else if (!name.empty() && name != ".")
            out += '/' + name;
        begin = end + 1;
    }
    if (!IsSeparator(text.back()))
        out.erase(out.find_last_not_of(". ") + 1);
    if (out.empty() || IsSeparator(text.back()))
        out += '/';
    return out;
}

// Windows matches names regardless of letter case: where a name is missing
// as written, the first entry of its folder that differs only in case
// stands in for it.
std::string WithNamesOnDisk(const std::string& path)
{
    std::string out;
    for (size_t begin = 1; begin < path.size();) {
        size_t end = path.find('/', begin);
        if (end == std::string::npos)
            end = path.size();
        const std::string name = path.substr(begin, end - begin);
        std::string candidate = out + '/' + name;
        struct stat info;
        DIR* folder = lstat(candidate.c_str(), &info) != 0 && errno == ENOENT ? opendir(out.empty() ? "/" : out.c_str())
                                                                               : nullptr;
        for (struct dirent* entry; folder && (entry = readdir(folder));) {
            if (strcasecmp(entry->d_name, name.c_str()) == 0) {
                candidate = out + '/' + entry->d_name;
                break;
            }
        }
        if (folder)
            closedir(folder);
        out = candidate;
        begin = end + 1;
    }
    return path.back() == '/' ? out + '/' : out;
}

}  // namespace

bool ToLinuxPath(LPCWSTR path, std::string& linuxPath)
{
    std::string text = ToUtf8(path);
    bool local = text.size() >= 4 && IsSeparator(text[0]) && IsSeparator(text[1]) &&
                 (text[2] == '?' || text[2] == '.') && IsSeparator(text[3]);
    if (local)
        text.erase(0, 4);
    if (IsDriveZ(text))
        text.erase(0, 2);
    else if (local || (text.size() >= 2 && text[1] == ':') || (text.size() >= 2 && IsSeparator(text[0]) && IsSeparator(text[1])))
        return false;
    if (text.empty() || !IsSeparator(text[0])) {
        char folder[PATH_MAX];
        if (!path || !*path || !getcwd(folder, sizeof folder))
            return false;
        text = std::string(folder) + '/' + text;
    }
    linuxPath = WithNamesOnDisk(Folded(text));
    return true;
}
