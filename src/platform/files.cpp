#include "files.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int FileOpen(const std::string& FileName)
{
    std::string path = FileName;
    std::replace(path.begin(), path.end(), '\\', '/');
    // Non-blocking, so that opening a FIFO or a device does not wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    // Callers take a handle of 0 or less for a failure, so a handle never is descriptor 0
    // (free when standard input is closed).
    if (fd == 0) {
        const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 1);
        ::close(fd);
        if (moved < 0)
            return -1;
        fd = moved;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::int64_t FileSeek(int Handle, std::int64_t Offset, int Origin)
{
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (Origin < 0 || Origin > 2)
        return -1;
    return ::lseek(Handle, Offset, whence[Origin]);
}

int FileRead(int Handle, void* Buffer, int Count)
{
    ssize_t count;
    do
        count = ::read(Handle, Buffer, static_cast<std::size_t>(Count));
    while (count < 0 && errno == EINTR);
    return static_cast<int>(count);
}

void FileClose(int Handle)
{
    ::close(Handle);
}

} // namespace platform
