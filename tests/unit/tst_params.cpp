// A connection's parameter list: setting a value by name, and what the connect road makes of
// the list.
#include "data/connectoptions.h"
#include "data/databaseerror.h"
#include "data/params.h"

#include <QTest>

using Lines = std::vector<std::string>;
// Lets QTest::addColumn<Lines> and QFETCH carry the vector of lines as test data.
Q_DECLARE_METATYPE(Lines)

namespace {

// The setValue rows refer to this list by position (3 is Database, 6 Password, 11 User_Name), so
// adding, removing or reordering its lines breaks them.
const Lines stored = {
    "DriverName=Interbase", "BlobSize=-1", "CommitRetain=False",
    "Database=/var/lib/firebird/3.0/data/brontel.fdb", "ErrorResourceFile=", "LocaleCode=0000",
    "Password=", "RoleName=RoleName", "ServerCharSet=", "SQLDialect=3",
    "Interbase TransIsolation=ReadCommited", "User_Name=sysdba", "WaitOnLocks=True",
};

// Takes the list by value, so the shared stored list is left as it is; index is not checked and
// must be in range.
Lines replaced(Lines lines, size_t index, const std::string& line)
{
    lines[index] = line;
    return lines;
}

// The options as one line of text: each set option as name=value, an unset one left out.
QString describe(const data::ConnectOptions& options)
{
    // The five string fields are always listed, empty or not, which is why the form with nothing
    // set reads database=;user=;password=;role=;charset=.
    QStringList set = {
        "database=" + QString::fromStdString(options.database),
        "user=" + QString::fromStdString(options.userName),
        "password=" + QString::fromStdString(options.password),
        "role=" + QString::fromStdString(options.roleName),
        "charset=" + QString::fromStdString(options.serverCharSet),
    };
    // The optional fields appear only when set, always in the order wait, retain, isolation,
    // dialect, which the expected strings in connectOptions_data follow.
    if (options.waitOnLocks)
        set << QString("wait=") + (*options.waitOnLocks ? "on" : "off");
    if (options.commitRetain)
        set << QString("retain=") + (*options.commitRetain ? "on" : "off");
    // Any level other than RepeatableRead and DirtyRead is written as read committed.
    if (options.isolation)
        set << QString("isolation=") +
                   (*options.isolation == data::Isolation::RepeatableRead ? "repeatable read"
                    : *options.isolation == data::Isolation::DirtyRead    ? "dirty read"
                                                                          : "read committed");
    if (options.sqlDialect)
        set << QString("dialect=%1").arg(*options.sqlDialect);
    return set.join(';');
}

} // namespace

class TestParams : public QObject {
    Q_OBJECT

private slots:
    // Name matching ignores case, and a changed line takes the name as spelled in the call. An
    // unknown name is appended at the end, an empty value deletes the first matching line or does
    // nothing, and the value is stored exactly as given.
    void setValue_data()
    {
        QTest::addColumn<Lines>("before");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<Lines>("after");

        QTest::newRow("company connection's database: in place")
            << stored << "Database" << "localhost:/srv/datos/01/brontel.fdb"
            << replaced(stored, 3, "Database=localhost:/srv/datos/01/brontel.fdb");
        QTest::newRow("password replaces Password=, spelled as given")
            << stored << "password" << "secreta" << replaced(stored, 6, "password=secreta");
        QTest::newRow("user name in another case")
            << stored << "USER_NAME" << "ana" << replaced(stored, 11, "USER_NAME=ana");
        QTest::newRow("a name no line has: added at the end")
            << Lines{"A=1"} << "Nueva" << "x" << Lines{"A=1", "Nueva=x"};
        // "b" finds "B=2" regardless of case, and removing it moves "C=3" up one place.
        QTest::newRow("empty value removes the line")
            << Lines{"A=1", "B=2", "C=3"} << "b" << "" << Lines{"A=1", "C=3"};
        QTest::newRow("empty value, no such line: nothing")
            << Lines{"A=1"} << "B" << "" << Lines{"A=1"};
        // Only the first line whose name matches, in any case, is changed; "a=2" stays.
        QTest::newRow("only the first of two equal names")
            << Lines{"A=1", "a=2"} << "A" << "9" << Lines{"A=9", "a=2"};
        // "A" has no '=', so it does not count as a line named A, and the value goes into "A=1".
        QTest::newRow("a line without = has no name")
            << Lines{"A", "A=1"} << "A" << "2" << Lines{"A", "A=2"};
        // The value is neither trimmed nor split at its own '='.
        QTest::newRow("value with = and blanks kept")
            << Lines{"A=1"} << "A" << " x=y " << Lines{"A= x=y "};
    }

    // Compares the whole list after one SetValue, so the order and spelling of every line count,
    // not just the changed one.
    void setValue()
    {
        QFETCH(Lines, before);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(Lines, after);
        data::Params params(before);
        params.SetValue(name.toStdString(), value.toStdString());
        QCOMPARE(params.Lines(), after);
    }

    // Case is folded for these Windows-1252 letters too, not only for ASCII; the line takes the
    // call's spelling.
    void namesBeyondAsciiCompareWithoutCase()
    {
        // Windows-1252 bytes: "Año" and "AÑO".
        data::Params params(Lines{"B=1", "A\xF1o=2"});
        params.SetValue("A\xD1O", "9");
        QCOMPARE(params.Lines(), (Lines{"B=1", "A\xD1O=9"}));
        QCOMPARE(params.Value("a\xF1O"), std::string("9"));
        // A plain letter without the accent is a different name: case is folded, accents are not.
        QCOMPARE(params.Value("Ano"), std::string());
    }

    // Value ignores case and returns everything after the first '='. A present but empty value and
    // an absent name both give the empty string, so a caller cannot tell them apart.
    void value_data()
    {
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("any case") << stored << "sqldialect" << "3";
        QTest::newRow("present and empty") << stored << "Password" << "";
        QTest::newRow("absent") << stored << "Nada" << "";
        QTest::newRow("first of two") << Lines{"A=1", "a=2"} << "a" << "1";
        QTest::newRow("text after the first =") << Lines{"A=b=c"} << "A" << "b=c";
    }

    void value()
    {
        QFETCH(Lines, lines);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QCOMPARE(QString::fromStdString(data::Params(lines).Value(name.toStdString())), value);
    }

    // Each row gives a list and what describe makes of ReadConnectOptions read with the driver
    // name "Interbase".
    void connectOptions_data()
    {
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<QString>("options");

        const QString none = "database=;user=;password=;role=;charset=";
        // WaitOnLocks=True gives wait=on, CommitRetain=False retain=off, "ReadCommited" read
        // committed and SQLDialect=3 dialect=3; the empty Password= still shows as "password=".
        QTest::newRow("stored list")
            << stored
            << "database=/var/lib/firebird/3.0/data/brontel.fdb;user=sysdba;password=;"
               "role=RoleName;charset=;wait=on;retain=off;isolation=read committed;dialect=3";
        // Only the database location is trimmed of blanks, tabs and CR LF; user name and password
        // keep their surrounding whitespace.
        QTest::newRow("location trimmed, user and password as given")
            << Lines{"Database= \t127.0.0.1:/d/brontel.fdb\r\n", "User_Name= ana ",
                     "password=\tclave "}
            << "database=127.0.0.1:/d/brontel.fdb;user= ana ;password=\tclave ;role=;charset=";
        QTest::newRow("role and character set trimmed")
            << Lines{"RoleName= Cajero ", "ServerCharSet= WIN1252 "}
            << "database=;user=;password=;role=Cajero;charset=WIN1252";
        // True means the word true in any case after trimming; option names also match in any case
        // ("commitretain").
        for (const char* on : {"TRUE", "true", " True\t"})
            QTest::addRow("wait on: '%s'", on)
                << Lines{std::string("WaitOnLocks=") + on, std::string("commitretain=") + on}
                << none + ";wait=on;retain=on";
        // Any other non-empty text, even "yes", "1" or "TRUE.", sets the option to off instead of
        // leaving it unset.
        for (const char* off : {"False", "yes", "1", "TRUE."})
            QTest::addRow("wait off: '%s'", off)
                << Lines{std::string("WaitOnLocks=") + off, std::string("CommitRetain=") + off}
                << none + ";wait=off;retain=off";
        // An empty value leaves each optional option unset and each string field empty.
        QTest::newRow("empty values set nothing")
            << Lines{"WaitOnLocks=", "CommitRetain=", "Interbase TransIsolation=",
                     "SQLDialect=", "RoleName=", "ServerCharSet="}
            << none;
        // Isolation names match in any case but are not trimmed: a blank before or after, or an
        // unknown name, still sets the level, as read committed.
        const std::pair<const char*, const char*> isolations[] = {
            {"ReadCommited", "read committed"},   {"repeatableread", "repeatable read"},
            {"RepeatableRead", "repeatable read"}, {"DIRTYREAD", "dirty read"},
            {" repeatableread", "read committed"}, {"dirtyread ", "read committed"},
            {"Serializable", "read committed"},
        };
        // The option's name is the driver name, a space, then TransIsolation, all matched without
        // case.
        for (const auto& [value, level] : isolations)
            QTest::addRow("isolation '%s'", value)
                << Lines{std::string("interbase transisolation=") + value}
                << none + ";isolation=" + level;
        // A prefix naming another driver is not read, so the level stays unset.
        QTest::newRow("isolation of another driver is not read")
            << Lines{"Oracle TransIsolation=RepeatableRead"} << none;
        // The dialect is trimmed before it is read as a number.
        QTest::newRow("dialect trimmed") << Lines{"SqlDialect= 1 "} << none + ";dialect=1";
    }

    void connectOptions()
    {
        QFETCH(Lines, lines);
        QFETCH(QString, options);
        // Turning the options into one string lets QCOMPARE show the whole difference at once.
        QCOMPARE(describe(data::ReadConnectOptions(data::Params(lines), "Interbase")), options);
    }

    // A dialect with text after its digits raises DatabaseError instead of reading as 3.
    void dialectNotANumber()
    {
        QVERIFY_THROWS_EXCEPTION(data::DatabaseError,
                                 data::ReadConnectOptions(data::Params({"SQLDialect=3a"}),
                                                          "Interbase"));
    }
};

QTEST_GUILESS_MAIN(TestParams)
#include "tst_params.moc"
