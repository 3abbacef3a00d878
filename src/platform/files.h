#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The runtime's file routines over file handles. A file name is 8-bit text (Windows-1252), as
// the system's strings are; it reaches the file system in the file system's own encoding. A
// backslash in a file name is a path separator, so a name built the Windows way
// ("\SERVIDORES.cfg") names the same file here.
namespace platform {

// Opens an existing file for reading, shared only with other readers: the file holds a shared
// lock (flock) while it is open, so a file that another program holds locked exclusively cannot
// be opened, and nobody locks it exclusively meanwhile. Where the file system cannot lock at all,
// the file opens without a lock. The name is converted to the codeset of the locale (see
// toFileSystem). Returns the handle, always above 0, or -1 when the file is missing, is a
// directory, may not be read, is held by someone else, or its name cannot be converted. Never
// creates a file.
int FileOpen(const std::string& FileName);

// Moves the file position by Offset from the start (Origin 0), the current position (1) or the
// end (2); returns the new position, or -1 on failure.
std::int64_t FileSeek(int Handle, std::int64_t Offset, int Origin);

// Reads up to Count bytes into Buffer; returns the number read, 0 at the end of the file, or -1
// on failure.
int FileRead(int Handle, void* Buffer, int Count);

void FileClose(int Handle);

// A handle from FileOpen that closes itself: FileClose when the holder goes, on every way out of
// the scope that holds it. It stands for the handle it holds, failed ones (0 or less) included.
class FileHandle {
public:
    explicit FileHandle(int Handle) : handle_(Handle) {}
    ~FileHandle()
    {
        if (handle_ > 0)
            FileClose(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    operator int() const { return handle_; }

private:
    int handle_;
};

// Reads a file a byte at a time, one system call per block: from the file's current position,
// Limit bytes at most, so a file that grows meanwhile is read no further.
class FileReader {
public:
    static constexpr std::size_t DefaultBlockSize = 64 * 1024;

    FileReader(int Handle, std::int64_t Limit, std::size_t BlockSize = DefaultBlockSize);

    // Reads the next byte into Byte, as FileRead(Handle, &Byte, 1) would: returns 1, 0 at the
    // end of the file or of the limit, or -1 on failure; Byte keeps its value when nothing is
    // read.
    int Read(char& Byte)
    {
        if (next_ == end_ && !fill())
            return failed_ ? -1 : 0;
        Byte = block_[next_++];
        return 1;
    }

private:
    // Reads the next block; false when it read nothing.
    bool fill();

    int handle_;
    std::int64_t left_;
    std::size_t blockSize_;
    std::unique_ptr<char[]> block_;
    std::size_t next_ = 0;
    std::size_t end_ = 0;
    bool failed_ = false; // the last read of a block failed
};

} // namespace platform
