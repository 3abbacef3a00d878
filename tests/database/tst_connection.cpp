// The connect road over the real Firebird server on loopback and the embedded engine.
#include "chain.h"
#include "data/databaseerror.h"
#include "support/fixturedb.h"

#include <QTest>
#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A loopback port on which nothing listens: bound, never listening, and held for the life of the
// test, so that no other program can take it in between and every connection to it is refused.
int unusedPort()
{
    // The socket is never closed or listened on, so the port stays bound but refuses connections
    // until the process ends.
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed address has port 0, so bind lets the kernel choose a free loopback port.
    bind(probe, reinterpret_cast<sockaddr*>(&address), length);
    // getsockname writes the chosen port back into address in network byte order, hence the ntohs
    // below.
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

} // namespace

// Connects data::SqlConnection to fixture databases on the server and the embedded engine,
// checking the connected state, the attachments the server counts and the exact error messages.
class TestConnection : public QObject {
    Q_OBJECT

    std::unique_ptr<fixture::FixtureDb> server_;
    // Made once in initTestCase and shared by every row, each over a database with procedure
    // NoRows.
    std::unique_ptr<fixture::FixtureDb> embedded_;

    // A row's engine text picks the fixture: "server" gives the server one, any other text the
    // embedded one.
    const fixture::FixtureDb& fixtureFor(const QString& engine) const
    {
        return engine == "server" ? *server_ : *embedded_;
    }

private slots:
    // failures_data dereferences both fixtures, so they must exist before the data functions run.
    void initTestCase()
    {
        server_ = std::make_unique<fixture::FixtureDb>(fixture::Engine::Server,
                                                       fixture::Procedure::NoRows);
        embedded_ = std::make_unique<fixture::FixtureDb>(fixture::Engine::Embedded,
                                                         fixture::Procedure::NoRows);
    }

    void connectsAndDisconnects_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("server") << "server" << "" << "";
        QTest::newRow("embedded") << "embedded" << "" << "";
        // The location padded with tabs, spaces and a line end is still expected to connect.
        QTest::newRow("blanks around the location") << "server" << " \t " << " \r\n";
    }

    void connectsAndDisconnects()
    {
        QFETCH(QString, engine);
        QFETCH(QString, before);
        QFETCH(QString, after);
        // settings() starts from the posting window's stored settings and replaces only Database.
        data::SqlConnection connection(settings(before.toStdString() +
                                                fixtureFor(engine).location() +
                                                after.toStdString()));
        QVERIFY(!connection.Connected());
        connection.SetConnected(true);
        QVERIFY(connection.Connected());
        // Two user attachments while connected: the fixture's own, through which it queries, and
        // this connection's.
        QCOMPARE(fixtureFor(engine).query("select count(*) from mon$attachments"
                                          " where mon$system_flag = 0")
                     .at(0)
                     .at(0),
                 std::string("2"));
        connection.SetConnected(true); // already connected: nothing
        QVERIFY(connection.Connected());
        connection.SetConnected(false);
        QVERIFY(!connection.Connected());
        connection.SetConnected(false); // already closed: nothing
        QVERIFY(!connection.Connected());
        // Back to one once closed: only the fixture's own attachment remains.
        QCOMPARE(fixtureFor(engine).query("select count(*) from mon$attachments"
                                          " where mon$system_flag = 0")
                     .at(0)
                     .at(0),
                 std::string("1"));
    }

    // A company folder with letters beyond ASCII: the location, 8-bit text, reaches the file
    // by its name on the file system.
    void locationBeyondAscii_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("server") << "server";
        QTest::newRow("embedded") << "embedded";
    }

    // The fixture makes the folder from Unicode text, while the location below spells it in the
    // Windows-1252 bytes 0xF1 and 0xED, which must reach the same folder on disk.
    void locationBeyondAscii()
    {
        QFETCH(QString, engine);
        const fixture::FixtureDb db(engine == "server" ? fixture::Engine::Server
                                                       : fixture::Engine::Embedded,
                                    fixture::Procedure::NoRows, "Compa\u00F1\u00EDa");
        // The literal is split after \xED because a hex escape takes every hex digit that follows,
        // and "a" would extend it.
        data::SqlConnection connection(
            settings(db.serverEntry() + "/datos/Compa\xF1\xED" "a/brontel.fdb"));
        connection.SetConnected(true);
        QVERIFY(connection.Connected());
        QCOMPARE(db.query("select count(*) from mon$attachments where mon$system_flag = 0")
                     .at(0)
                     .at(0),
                 std::string("2"));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message"); // the whole message, or its beginning with "..."

        // Company folder 99 under each fixture's server entry, a file the rows expect not to
        // exist.
        const QString absent = QString::fromStdString(server_->serverEntry()) +
                               "/datos/99/brontel.fdb";
        const QString absentLocal = QString::fromStdString(embedded_->serverEntry()) +
                                    "/datos/99/brontel.fdb";
        QTest::newRow("wrong password") << "Password" << "not-the-password"
                                        << "SQL Server Error: Your user name and password are "
                                           "not defined. Ask your database administrator to set "
                                           "up a Firebird login.";
        QTest::newRow("missing file on the server")
            << "Database" << absent
            << "SQL Server Error: I/O error during \"open\" operation for file \"" +
                   absent.mid(absent.indexOf(':') + 1) + "\"\n-Error while trying to open file"
                                                         "\n-...";
        // The embedded engine names the file by the whole location, which has no host part to
        // strip.
        QTest::newRow("missing file, embedded")
            << "Database" << absentLocal
            << "SQL Server Error: I/O error during \"open\" operation for file \"" +
                   absentLocal + "\"\n-Error while trying to open file\n-...";
        // The four dots are the message's own full stop followed by the three that mark a prefix
        // match.
        QTest::newRow("unreachable server")
            << "Database" << QString("127.0.0.1/%1:/tmp/brontel.fdb").arg(unusedPort())
            << "SQL Server Error: Unable to complete network request to host \"127.0.0.1\".\n"
               "-Failed to establish a connection....";
        QTest::newRow("empty location") << "Database" << "" << "Missing Database property";
        // The blanks around the name do not appear in the expected message.
        QTest::newRow("another driver library") << "LibraryName" << " dbexpora.dll "
                                                << "Unable to Load dbexpora.dll";
        QTest::newRow("another entry function") << "GetDriverFunc" << "getSQLDriverORACLE"
                                                << "Unable to Find Procedure getSQLDriverORACLE";
        QTest::newRow("absent client library") << "VendorLib" << "libparvelo-absent.so"
                                               << "Unable to Load libparvelo-absent.so";
        QTest::newRow("not a Firebird client") << "VendorLib" << "libc.so.6"
                                               << "Unable to Load libc.so.6";
        // " three " is expected to appear as 'three': the blanks are gone before the value is
        // parsed.
        QTest::newRow("dialect not a number") << "SQLDialect" << " three "
                                              << "'three' is not a valid integer value";
    }

    void failures()
    {
        QFETCH(QString, setting);
        QFETCH(QString, value);
        QFETCH(QString, message);
        // Each row starts from working settings against the server and spoils one: three names are
        // fields of the connection, every other name is a Params entry.
        data::SqlConnection connection(settings(server_->location()));
        const std::string text = value.toStdString();
        if (setting == "LibraryName")
            connection.LibraryName = text;
        else if (setting == "GetDriverFunc")
            connection.GetDriverFunc = text;
        else if (setting == "VendorLib")
            connection.VendorLib = text;
        else
            connection.Params.SetValue(setting.toStdString(), text);

        // Stays empty when nothing is raised; every expected message is non-empty, so either check
        // below then fails.
        QString raised;
        try {
            connection.SetConnected(true);
        } catch (const data::DatabaseError& error) {
            raised = QString::fromStdString(error.message());
        }
        // chopped(3) drops the dots, so "...open file\n-..." is checked only up to "\n-".
        if (message.endsWith("..."))
            QVERIFY2(raised.startsWith(message.chopped(3)), qPrintable(raised));
        else
            QCOMPARE(raised, message);
        // A failed attempt must leave the connection closed.
        QVERIFY(!connection.Connected());
    }

    // A failed attempt must leave nothing behind that stops the next one on the same object.
    void connectsAfterAFailure()
    {
        data::SqlConnection connection(settings(server_->location()));
        connection.Params.SetValue("Password", "not-the-password");
        QVERIFY_THROWS_EXCEPTION(data::DatabaseError, connection.SetConnected(true));
        // The password is emptied, not set back to a value, and the connect that follows is
        // expected to succeed.
        connection.Params.SetValue("Password", "");
        connection.SetConnected(true);
        QVERIFY(connection.Connected());
    }
};

// Only a QCoreApplication is made: these tests use the data layer and no widgets.
QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
