#pragma once

#include <QDate>
#include <QLocale>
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

// The regional settings: the locale that the environment names (LC_ALL, LC_TIME or LANG, as for
// QLocale::system()), read at first use and again whenever the application receives
// QEvent::LocaleChange, so that a change of the settings applies to the next date written.
const QLocale& RegionalSettings();

// A date as text in the short date format of the regional settings.
std::string DateToStr(const QDate& date);

// The text in single quotes, every single quote inside it doubled.
std::string QuotedStr(const std::string& text);

} // namespace platform
