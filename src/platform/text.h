#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>
#include <string>

// 8-bit text: the system's strings are bytes of the Windows ANSI code page (Windows-1252).
// Bytes pass unchanged between files, the registry stand-in and the database; they become
// Unicode only where they meet Qt.
namespace platform {

// Windows-1252 bytes to a Qt string. The five bytes that Windows-1252 leaves undefined map to
// the C1 control characters of the same number, as Windows does.
QString fromAnsi(const std::string& text);

// A Qt string to Windows-1252 bytes, one byte for each character: a character the code page
// lacks becomes one "?", as the ANSI functions of Windows make it.
std::string toAnsi(const QString& text);

// A file name in 8-bit text as the file system spells it: in the codeset of the C library's
// locale (LC_CTYPE), as Windows' ANSI file functions convert a name for theirs. Nothing when a
// character has no counterpart in that codeset or the name holds a NUL.
std::optional<std::string> toFileSystem(const std::string& name);

// The regional settings: the locale that the environment names (LC_ALL, LC_TIME or LANG, as for
// QLocale::system()), read at first use and again whenever the application receives
// QEvent::LocaleChange, so that a change of the settings applies to the next date written.
const QLocale& RegionalSettings();

// The short date pattern of the regional settings, in QLocale's notation: the locale's own, or
// MM/dd/yyyy under the C (POSIX) locale, whose pattern names the month in English.
QString ShortDateFormat();

// A date as text by the short date pattern of the regional settings, written with ASCII digits
// and without the direction marks that some patterns hold.
std::string DateToStr(const QDate& date);

// The text in single quotes, every single quote inside it doubled.
std::string QuotedStr(const std::string& text);

} // namespace platform
