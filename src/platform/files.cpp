#include "files.h"

#include "text.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Takes the lock that stands for opening without sharing. Only a shared lock can be held through
// a descriptor open for reading alone on every file system: over NFS, where Linux carries flock
// locks to the server as byte-range locks, an exclusive one needs a file open for writing. The
// shared lock still fails while another program holds the file locked exclusively, and keeps
// such a lock out while the file is read; other readers may read along. Where the file system
// cannot lock at all (an NFS mount without a lock manager, a file system without locks), the
// file is read without one.
bool lockForReading(int fd)
{
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0)
        return true;
    return errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS;
}

} // namespace

int FileOpen(const std::string& FileName)
{
    std::string name = FileName;
    std::replace(name.begin(), name.end(), '\\', '/');
    const auto path = toFileSystem(name);
    if (!path)
        return -1;
    // Non-blocking, so that opening a FIFO or a device does not wait for a writer.
    int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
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
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode) || !lockForReading(fd)) {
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

FileReader::FileReader(int Handle, std::int64_t Limit, std::size_t BlockSize)
    : handle_(Handle), left_(Limit), blockSize_(BlockSize), block_(new char[BlockSize])
{
}

bool FileReader::fill()
{
    failed_ = false;
    if (left_ <= 0)
        return false;
    const auto wanted = static_cast<int>(std::min<std::int64_t>(left_, static_cast<std::int64_t>(blockSize_)));
    const int count = FileRead(handle_, block_.get(), wanted);
    if (count <= 0) {
        failed_ = count < 0;
        return false;
    }
    left_ -= count;
    next_ = 0;
    end_ = static_cast<std::size_t>(count);
    return true;
}

} // namespace platform
