#include "text.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QPointer>
#include <cerrno>
#include <iconv.h>
#include <langinfo.h>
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
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (isOpen())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // False when the C library cannot convert between the two encodings.
    bool isOpen() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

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

// The converter for one of the system's own conversions, which the C library must provide.
void requireOpen(const Converter& converter, const char* to, const char* from)
{
    if (!converter.isOpen())
        throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
}

// The characters of Unicode's Bidi_Control property: marks and embeddings that only steer the
// direction in which text is shown.
bool isDirectionMark(QChar c)
{
    const char16_t code = c.unicode();
    return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E)
           || (code >= 0x2066 && code <= 0x2069);
}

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
    requireOpen(converter, "UTF-8", "WINDOWS-1252");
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
    requireOpen(converter, "WINDOWS-1252", "UTF-32LE");
    std::string result;
    // A character at a time: the C library drops some characters that the code page lacks (the
    // tag characters U+E0000 to U+E007F) instead of refusing them, so only a character that
    // gave exactly one byte has a counterpart.
    std::string converted;
    for (const char32_t code : text.toStdU32String()) {
        const char* in = reinterpret_cast<const char*>(&code);
        size_t left = sizeof code;
        converted.clear();
        if (converter.convert(in, left, converted) && converted.size() == 1)
            result += converted;
        else
            result += isUndefinedInCp1252(code) ? static_cast<char>(code) : '?';
    }
    return result;
}

std::optional<std::string> toFileSystem(const std::string& name)
{
    if (name.find('\0') != std::string::npos)
        return std::nullopt;
    const char* codeset = nl_langinfo(CODESET);
    Converter converter(codeset, "UTF-32LE");
    if (!converter.isOpen())
        return std::nullopt;
    const std::u32string codePoints = fromAnsi(name).toStdU32String();
    const char* in = reinterpret_cast<const char*>(codePoints.data());
    size_t left = codePoints.size() * sizeof(char32_t);
    std::string result;
    if (!converter.convert(in, left, result))
        return std::nullopt;
    return result;
}

const QLocale& RegionalSettings()
{
    return RegionalSettingsWatcher::locale();
}

QString ShortDateFormat()
{
    const QLocale& settings = RegionalSettings();
    if (settings.language() == QLocale::C)
        return QStringLiteral("MM/dd/yyyy");
    return settings.dateFormat(QLocale::ShortFormat);
}

std::string DateToStr(const QDate& date)
{
    QString text = QLocale::c().toString(date, ShortDateFormat());
    text.removeIf(isDirectionMark);
    return toAnsi(text);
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
