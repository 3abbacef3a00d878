#pragma once

#include <QString>
#include <string>

// 8-bit text: the system's strings are bytes of the Windows ANSI code page (Windows-1252).
// Bytes pass unchanged between files, the registry stand-in and the database; they become
// Unicode only where they meet Qt.
namespace platform {

// Windows-1252 bytes to a Qt string. The five bytes that Windows-1252 leaves undefined map to
// the C1 control characters of the same number, as Windows does.
QString fromAnsi(const std::string& text);

// A Qt string to Windows-1252 bytes; a character the code page lacks becomes "?", as the
// ANSI functions of Windows make it.
std::string toAnsi(const QString& text);

} // namespace platform
