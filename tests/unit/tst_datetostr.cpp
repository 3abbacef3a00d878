// 8-bit text: Qt strings to Windows-1252 bytes, dates as text by the regional short date format,
// and quoted texts.
#include "platform/text.h"

#include <QCoreApplication>
#include <QTest>

namespace {

// The regional settings as the environment gives them; the system announces the change.
void setRegional(const QByteArray& all, const QByteArray& time, const QByteArray& lang)
{
    // Each row sets all three variables, and an empty value removes its variable, so settings from
    // an earlier row never carry into the next one.
    for (const auto& [name, value] : {std::pair{"LC_ALL", all}, {"LC_TIME", time}, {"LANG", lang}}) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // Changing the environment is not enough on its own: DateToStr reads the settings again only
    // when the application receives this event, which sendEvent delivers before it returns.
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
}

} // namespace

class TestDateToStr : public QObject {
    Q_OBJECT

private slots:
    // Every character becomes one byte: its own in the code page, or one "?".
    void toAnsi_data()
    {
        // Each row pairs a Qt string with the exact bytes toAnsi must produce, one byte per
        // character.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ASCII") << QStringLiteral("localhost:/srv") << QByteArray("localhost:/srv");
        QTest::newRow("Windows-1252 letters") << QStringLiteral("Compañía €") << QByteArray("Compa\xF1\xED" "a \x80");
        // The five positions that Windows-1252 leaves undefined map to the same byte values, so
        // these characters come back unchanged.
        QTest::newRow("bytes the code page leaves undefined")
            << QStringLiteral("\u0081\u008D\u008F\u0090\u009D") << QByteArray("\x81\x8D\x8F\x90\x9D");
        // e followed by a combining acute accent is two characters: the e stays, and the accent
        // becomes its own "?", with no joining into one letter.
        QTest::newRow("outside the code page") << QStringLiteral("Ā ω 中 e\u0301")
                                               << QByteArray("? ? ? e?");
        // A character beyond the basic plane takes two UTF-16 units in a QString but still yields
        // a single "?", so the count follows characters, not units.
        QTest::newRow("beyond the basic plane") << QStringLiteral("a\U0001F600b") << QByteArray("a?b");
        QTest::newRow("tag characters")
            << QStringLiteral("<\U000E0000\U000E0001\U000E0041\U000E007F>") << QByteArray("<" "????" ">");
        // The seven characters of this flag sequence give seven "?", one for each, not one for the
        // whole flag.
        QTest::newRow("flag of tag characters")
            << QStringLiteral("\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F")
            << QByteArray("???????");
        // An unpaired high surrogate becomes one "?", and the character after it is still
        // converted.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + u'x' << QByteArray("?x");
    }

    void toAnsi()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(QByteArray::fromStdString(platform::toAnsi(text)), bytes);
    }

    // Runs all 256 byte values, including NUL and the undefined positions, through fromAnsi and
    // then toAnsi, and expects the same bytes back.
    void everyByteComesBack()
    {
        std::string bytes;
        for (int byte = 0; byte < 256; ++byte)
            bytes += static_cast<char>(byte);
        QCOMPARE(platform::toAnsi(platform::fromAnsi(bytes)), bytes);
    }

    void dateToStr_data()
    {
        QTest::addColumn<QByteArray>("all");
        QTest::addColumn<QByteArray>("time");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QByteArray>("text");

        // A day of 1 and a month of 3 show both the day and month order and the leading zeros, for
        // example "01/03/2024" against "3/1/24".
        const QDate march1(2024, 3, 1);
        QTest::newRow("dd/MM/yyyy") << QByteArray("en_GB.UTF-8") << QByteArray() << QByteArray()
                                    << march1 << QByteArray("01/03/2024");
        QTest::newRow("M/d/yy") << QByteArray("en_US.UTF-8") << QByteArray() << QByteArray()
                                << march1 << QByteArray("3/1/24");
        QTest::newRow("d/MM/yy") << QByteArray("es_CO.UTF-8") << QByteArray() << QByteArray()
                                 << QDate(2003, 1, 20) << QByteArray("20/01/03");
        QTest::newRow("dd.MM.yy") << QByteArray("de_DE.UTF-8") << QByteArray() << QByteArray()
                                  << QDate(2024, 12, 31) << QByteArray("31.12.24");
        // LC_TIME takes priority over LANG: the German pattern gives "01.03.24" even though LANG
        // names en_GB.
        QTest::newRow("LC_TIME before LANG") << QByteArray() << QByteArray("de_DE.UTF-8")
                                             << QByteArray("en_GB.UTF-8") << march1
                                             << QByteArray("01.03.24");
        QTest::newRow("LANG alone") << QByteArray() << QByteArray() << QByteArray("en_GB.UTF-8")
                                    << march1 << QByteArray("01/03/2024");
        // LC_ALL takes priority over LC_TIME, so the US pattern wins over the German one.
        QTest::newRow("LC_ALL before LC_TIME") << QByteArray("en_US.UTF-8")
                                               << QByteArray("de_DE.UTF-8") << QByteArray()
                                               << march1 << QByteArray("3/1/24");
        // Locales with digits of their own: the text has ASCII digits, and no direction mark
        // (ar_EG's pattern holds a right-to-left mark before each slash).
        const std::pair<const char*, const char*> nativeDigits[] = {
            {"ar_EG.UTF-8", "1/3/2024"}, {"fa_IR.UTF-8", "2024/3/1"}, {"mr_IN.UTF-8", "1/3/24"},
            {"bn_BD.UTF-8", "1/3/24"}, {"ne_NP.UTF-8", "24/3/1"}, {"my_MM.UTF-8", "01-03-24"},
        };
        for (const auto& [locale, text] : nativeDigits) {
            // Each row is named after its locale.
            QTest::addRow("%s", locale) << QByteArray(locale) << QByteArray() << QByteArray() << march1
                                        << QByteArray(text);
        }
        // The C locale's own pattern names the month; the numeric one stands in for it.
        QTest::newRow("no settings: C") << QByteArray() << QByteArray() << QByteArray() << march1
                                        << QByteArray("03/01/2024");
        // POSIX gives the same numeric month-first text as having no settings at all.
        QTest::newRow("POSIX") << QByteArray("POSIX") << QByteArray() << QByteArray() << march1
                               << QByteArray("03/01/2024");
        // The 31st of December shows the month first, because no month has the number 31.
        QTest::newRow("C.UTF-8") << QByteArray() << QByteArray("C.UTF-8") << QByteArray() << QDate(2024, 12, 31)
                                 << QByteArray("12/31/2024");
    }

    void dateToStr()
    {
        QFETCH(QByteArray, all);
        QFETCH(QByteArray, time);
        QFETCH(QByteArray, lang);
        QFETCH(QDate, date);
        QFETCH(QByteArray, text);
        // The row's settings are applied and announced before the call, so DateToStr reads them.
        setRegional(all, time, lang);
        QCOMPARE(QByteArray::fromStdString(platform::DateToStr(date)), text);
    }

    // The settings are read again when the system announces a change, not in between.
    void readAgainOnlyOnAnnouncedChange()
    {
        setRegional("en_GB.UTF-8", {}, {});
        const QDate date(2024, 3, 1);
        QCOMPARE(platform::DateToStr(date), std::string("01/03/2024"));
        // The environment changes, but no event announces it, so the next call must still give the
        // en_GB text.
        qputenv("LC_ALL", "en_US.UTF-8");
        QCOMPARE(platform::DateToStr(date), std::string("01/03/2024"));
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
        QCOMPARE(platform::DateToStr(date), std::string("3/1/24"));
    }

    void quotedStr_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("quoted");
        // Empty text quotes to just the two enclosing quotes.
        QTest::newRow("empty") << QByteArray("") << QByteArray("''");
        QTest::newRow("plain") << QByteArray("AB") << QByteArray("'AB'");
        QTest::newRow("one quote") << QByteArray("O'B") << QByteArray("'O''B'");
        // Two quotes are doubled to four, and the enclosing pair makes six.
        QTest::newRow("only quotes") << QByteArray("''") << QByteArray("''''''");
        // Only single quotes are doubled: double quotes, colons, semicolons, backslashes and
        // comment dashes pass through as they are.
        QTest::newRow("nothing else escaped") << QByteArray("\"a\":b;c\\d --")
                                              << QByteArray("'\"a\":b;c\\d --'");
        // Leading and trailing blanks and the 8-bit byte 0xD1 are kept as they are, with no
        // trimming and no conversion.
        QTest::newRow("blanks and 8-bit bytes") << QByteArray(" A\xD1O ")
                                                << QByteArray("' A\xD1O '");
    }

    void quotedStr()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, quoted);
        QCOMPARE(QByteArray::fromStdString(platform::QuotedStr(text.toStdString())), quoted);
    }
};

// The GUI-less main creates the QCoreApplication instance that setRegional sends its event to.
QTEST_GUILESS_MAIN(TestDateToStr)
#include "tst_datetostr.moc"
