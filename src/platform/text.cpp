#include "text.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QPointer>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <stdexcept>

namespace platform {
namespace {

// The bytes that Windows-1252 leaves undefined; Windows maps each to the C1 control character
// of the same number, and iconv refuses them.
bool isUndefinedInCp1252(unsigned code)
{
    return code == 0x81 || code == 0x8D || code == 0x8F || code == 0x90 || code == 0x9D;
}

// One iconv conversion descriptor, closed when it goes out of scope.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much of [in, in + inLeft) as it can into out; returns false when it stops at
    // an input sequence it cannot convert, with in pointing at it.
    bool convert(const char*& in, size_t& inLeft, std::string& out)
    {
        while (inLeft > 0) {
            char buffer[256];
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            char* inPtr = const_cast<char*>(in);
            const size_t result = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            in = inPtr;
            out.append(buffer, outPtr);
            if (result == static_cast<size_t>(-1) && errno != E2BIG)
                return false;
        }
        return true;
    }

private:
    iconv_t cd_;
};

// The locale of the regional settings, kept current by a watcher that lives as long as the
// application object.
class RegionalSettingsWatcher : public QObject {
public:
    static const QLocale& locale()
    {
        static QLocale current = fromEnvironment();
        static QPointer<RegionalSettingsWatcher> watcher;
        if (!watcher && QCoreApplication::instance())
            watcher = new RegionalSettingsWatcher(QCoreApplication::instance(), current);
        return current;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object == parent() && event->type() == QEvent::LocaleChange)
            locale_ = fromEnvironment();
        return false;
    }

private:
    RegionalSettingsWatcher(QObject* application, QLocale& locale)
        : QObject(application), locale_(locale)
    {
        application->installEventFilter(this);
    }

    // The locale that the environment names, by the precedence that the C library gives it: the
    // one QLocale::system() takes on this platform, read anew.
    static QLocale fromEnvironment()
    {
        for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
            const QByteArray name = qgetenv(variable);
            if (!name.isEmpty())
                return QLocale(QString::fromLatin1(name));
        }
        return QLocale::c();
    }

    QLocale& locale_;
};

} // namespace

QString fromAnsi(const std::string& text)
{
    Converter converter("UTF-8", "WINDOWS-1252");
    std::string utf8;
    const char* in = text.data();
    size_t left = text.size();
    while (!converter.convert(in, left, utf8)) {
        const auto byte = static_cast<unsigned char>(*in);
        utf8 += QString(QChar(isUndefinedInCp1252(byte) ? byte : 0xFFFD)).toStdString();
        ++in;
        --left;
    }
    return QString::fromStdString(utf8);
}

std::string toAnsi(const QString& text)
{
    Converter converter("WINDOWS-1252", "UTF-32LE");
    const std::u32string codePoints = text.toStdU32String();
    std::string result;
    const char* in = reinterpret_cast<const char*>(codePoints.data());
    size_t left = codePoints.size() * sizeof(char32_t);
    while (!converter.convert(in, left, result)) {
        char32_t code;
        std::memcpy(&code, in, sizeof code);
        result += isUndefinedInCp1252(code) ? static_cast<char>(code) : '?';
        in += sizeof code;
        left -= sizeof code;
    }
    return result;
}

const QLocale& RegionalSettings()
{
    return RegionalSettingsWatcher::locale();
}

std::string DateToStr(const QDate& date)
{
    return toAnsi(RegionalSettings().toString(date, QLocale::ShortFormat));
}

std::string QuotedStr(const std::string& text)
{
    std::string result = "'";
    for (const char c : text) {
        result += c;
        if (c == '\'')
            result += c;
    }
    return result + "'";
}

} // namespace platform
