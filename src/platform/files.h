#pragma once

#include <cstdint>
#include <string>

// The runtime's file routines over file handles. A backslash in a file name is a path separator,
// so a name built the Windows way ("\SERVIDORES.cfg") names the same file here.
namespace platform {

// Opens an existing file for reading, shared with nobody: the file holds an exclusive lock
// (flock) while it is open, so no other such opening succeeds, and a file that another program
// holds locked cannot be opened. Returns the handle, always above 0, or -1 when the file is missing, is a directory,
// may not be read or is held by someone else. Never creates a file.
int FileOpen(const std::string& FileName);

// Moves the file position by Offset from the start (Origin 0), the current position (1) or the
// end (2); returns the new position, or -1 on failure.
std::int64_t FileSeek(int Handle, std::int64_t Offset, int Origin);

// Reads up to Count bytes into Buffer; returns the number read, 0 at the end of the file, or -1
// on failure.
int FileRead(int Handle, void* Buffer, int Count);

void FileClose(int Handle);

} // namespace platform
