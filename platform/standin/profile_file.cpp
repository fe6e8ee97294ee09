#include "platform/standin/profile_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// Larger files are refused, as Windows fails on a file it has no memory
// for; a user's record takes a few hundred bytes.
const off_t kLargestFile = 32 << 20;
// How long a call waits for another process's write to end.
const long kLockWaitMilliseconds = 5000;

// No write bit at all stands for the read-only attribute, which Windows
// honours for administrators too.
bool IsReadOnly(const struct stat& info)
{
    return !(info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH));
}

// Another writer holds the lock only for one write; a lock held longer
// fails the call instead of hanging it.
bool Lock(int file, int kind)
{
    for (long waited = 0; flock(file, kind | LOCK_NB) != 0; ++waited) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= kLockWaitMilliseconds)
            return false;
        const struct timespec pause = {0, 1000000};
        nanosleep(&pause, nullptr);
    }
    return true;
}

// The opened file when it is a plain file of a size that can be read;
// pipes and devices are never read, so a call cannot block on them.
int Open(const std::string& path, int flags)
{
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    int file = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (file >= 0 && (fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kLargestFile)) {
        close(file);
        errno = EINVAL;
        return -1;
    }
    return file;
}

bool ReadAll(int file, std::string& bytes)
{
    char chunk[65536];
    for (ssize_t got = 1; got != 0;) {
        got = read(file, chunk, sizeof chunk);
        if (got < 0 && errno != EINTR)
            return false;
        if (got > 0)
            bytes.append(chunk, static_cast<size_t>(got));
        if (bytes.size() > static_cast<size_t>(kLargestFile))
            return false;
    }
    return true;
}

bool WriteAt(int file, const std::string& bytes, size_t from)
{
    for (size_t done = from; done < bytes.size();) {
        ssize_t put = pwrite(file, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (put < 0 && errno != EINTR)
            return false;
        done += put > 0 ? static_cast<size_t>(put) : 0;
    }
    return true;
}

// Writes only from the first byte that changed, and cuts what is left over.
bool WriteChanges(int file, const std::string& before, const std::string& after)
{
    size_t first = 0;
    while (first < before.size() && first < after.size() && before[first] == after[first])
        ++first;
    if (first == before.size() && first == after.size())
        return true;
    return WriteAt(file, after, first) &&
           (after.size() >= before.size() || ftruncate(file, static_cast<off_t>(after.size())) == 0);
}

}  // namespace

bool ReadProfileFile(const std::string& path, std::string& bytes)
{
    int file = Open(path, O_RDONLY);
    if (file < 0)
        return errno == ENOENT;
    bool read = Lock(file, LOCK_SH) && ReadAll(file, bytes);
    close(file);
    return read;
}

bool EditProfileFile(const std::string& path, const std::function<void(std::string& bytes)>& edit)
{
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && IsReadOnly(info))
        return false;
    int file = Open(path, O_RDWR | O_CREAT);
    if (file < 0)
        return false;
    std::string before;
    bool written = Lock(file, LOCK_EX) && fstat(file, &info) == 0 && !IsReadOnly(info) && ReadAll(file, before);
    if (written) {
        std::string after = before;
        edit(after);
        written = after.size() <= static_cast<size_t>(kLargestFile) && WriteChanges(file, before, after);
    }
    written = close(file) == 0 && written;
    return written;
}
