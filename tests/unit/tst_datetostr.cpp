// Dates as text by the regional short date format, and quoted texts.
#include "platform/text.h"

#include <QCoreApplication>
#include <QTest>

namespace {

// The regional settings as the environment gives them; the system announces the change.
void setRegional(const QByteArray& all, const QByteArray& time, const QByteArray& lang)
{
    for (const auto& [name, value] : {std::pair{"LC_ALL", all}, {"LC_TIME", time}, {"LANG", lang}}) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
}

} // namespace

class TestDateToStr : public QObject {
    Q_OBJECT

private slots:
    void dateToStr_data()
    {
        QTest::addColumn<QByteArray>("all");
        QTest::addColumn<QByteArray>("time");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QByteArray>("text");

        const QDate march1(2024, 3, 1);
        QTest::newRow("dd/MM/yyyy") << QByteArray("en_GB.UTF-8") << QByteArray() << QByteArray()
                                    << march1 << QByteArray("01/03/2024");
        QTest::newRow("M/d/yy") << QByteArray("en_US.UTF-8") << QByteArray() << QByteArray()
                                << march1 << QByteArray("3/1/24");
        QTest::newRow("d/MM/yy") << QByteArray("es_CO.UTF-8") << QByteArray() << QByteArray()
                                 << QDate(2003, 1, 20) << QByteArray("20/01/03");
        QTest::newRow("dd.MM.yy") << QByteArray("de_DE.UTF-8") << QByteArray() << QByteArray()
                                  << QDate(2024, 12, 31) << QByteArray("31.12.24");
        QTest::newRow("LC_TIME before LANG") << QByteArray() << QByteArray("de_DE.UTF-8")
                                             << QByteArray("en_GB.UTF-8") << march1
                                             << QByteArray("01.03.24");
        QTest::newRow("LANG alone") << QByteArray() << QByteArray() << QByteArray("en_GB.UTF-8")
                                    << march1 << QByteArray("01/03/2024");
        QTest::newRow("LC_ALL before LC_TIME") << QByteArray("en_US.UTF-8")
                                               << QByteArray("de_DE.UTF-8") << QByteArray()
                                               << march1 << QByteArray("3/1/24");
        QTest::newRow("no settings: C") << QByteArray() << QByteArray() << QByteArray() << march1
                                        << QByteArray("1 Mar 2024");
    }

    void dateToStr()
    {
        QFETCH(QByteArray, all);
        QFETCH(QByteArray, time);
        QFETCH(QByteArray, lang);
        QFETCH(QDate, date);
        QFETCH(QByteArray, text);
        setRegional(all, time, lang);
        QCOMPARE(QByteArray::fromStdString(platform::DateToStr(date)), text);
    }

    // The settings are read again when the system announces a change, not in between.
    void readAgainOnlyOnAnnouncedChange()
    {
        setRegional("en_GB.UTF-8", {}, {});
        const QDate date(2024, 3, 1);
        QCOMPARE(platform::DateToStr(date), std::string("01/03/2024"));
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
        QTest::newRow("empty") << QByteArray("") << QByteArray("''");
        QTest::newRow("plain") << QByteArray("AB") << QByteArray("'AB'");
        QTest::newRow("one quote") << QByteArray("O'B") << QByteArray("'O''B'");
        QTest::newRow("only quotes") << QByteArray("''") << QByteArray("''''''");
        QTest::newRow("nothing else escaped") << QByteArray("\"a\":b;c\\d --")
                                              << QByteArray("'\"a\":b;c\\d --'");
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

QTEST_GUILESS_MAIN(TestDateToStr)
#include "tst_datetostr.moc"
