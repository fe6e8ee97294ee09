// Profile (ini) file reads and writes on files that the picture application
// on Windows shares. A write replaces the whole file at once: the new text
// goes to a temporary file in the same folder, which is then renamed over it.
// Deleting (a null key or value) is not offered: the module never deletes.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/standin/profile_text.h"
#include "platform/standin/utf16.h"

namespace {

// The file's bytes; a missing file reads as empty. False when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return errno == ENOENT;
    char chunk[65536];
    ssize_t got;
    do {
        got = read(file, chunk, sizeof chunk);
        if (got > 0)
            bytes.append(chunk, static_cast<size_t>(got));
    } while (got > 0 || (got < 0 && errno == EINTR));
    close(file);
    return got == 0;
}

bool WriteAll(int file, const std::string& bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        ssize_t put = write(file, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno != EINTR)
            return false;
        done += put > 0 ? static_cast<size_t>(put) : 0;
    }
    return true;
}

mode_t NewFileMode()
{
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Replaces the file with bytes, or leaves it as it was. A read-only file is
// refused, as on Windows.
bool ReplaceWholeFile(const std::string& path, const std::string& bytes)
{
    struct stat info;
    bool exists = stat(path.c_str(), &info) == 0;
    if (exists && access(path.c_str(), W_OK) != 0)
        return false;
    size_t slash = path.rfind('/');
    std::string temporary = path.substr(0, slash == std::string::npos ? 0 : slash + 1) + ".profile-XXXXXX";
    int file = mkstemp(&temporary[0]);
    if (file < 0)
        return false;
    bool written = fchmod(file, exists ? info.st_mode & 07777 : NewFileMode()) == 0 && WriteAll(file, bytes) &&
                   fsync(file) == 0;
    written = close(file) == 0 && written;
    if (written && rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    unlink(temporary.c_str());
    return false;
}

// The value's leading signed decimal number, wrapping at 32 bits as on Windows; 0 without digits.
UINT LeadingNumber(const std::u16string& value)
{
    size_t at = 0;
    bool negative = false;
    if (at < value.size() && (value[at] == '-' || value[at] == '+'))
        negative = value[at++] == '-';
    UINT number = 0;
    for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at)
        number = number * 10 + (value[at] - '0');
    return negative ? 0u - number : number;
}

}  // namespace

extern "C" {

// The default when the file, the section or the key is missing, or the value is empty.
UINT WINAPI GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR file)
{
    std::string bytes;
    std::u16string value;
    if (!section || !key || !file || !*file || !ReadWholeFile(ToHostPath(file), bytes) ||
        !ProfileText(std::move(bytes)).Read(section, key, value) || value.empty())
        return static_cast<UINT>(defaultValue);
    return LeadingNumber(value);
}

BOOL WINAPI WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file)
{
    if (!section || !key || !value || !file || !*file)
        return FALSE;
    const std::string path = ToHostPath(file);
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        return FALSE;
    ProfileText text(std::move(bytes));
    text.Write(section, key, value);
    return ReplaceWholeFile(path, text.Bytes());
}

}
