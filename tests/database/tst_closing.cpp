// How the program ends against the real Firebird server: on SIGTERM, SIGINT and SIGHUP after a
// company connection (when the Firebird client has installed handlers of its own for two of
// them), and with an end signal or a second F2 coming during a posting run. Each time the close
// handler runs once, the loop ends with 0, the posting is made at most once, and the server is
// left with no transaction or connection of the program's.
#include "support/fixturedb.h"
#include "window/boxwatch.h"
#include "window/drive.h"
#include "window/installation.h"

#include "platform/application.h"
#include "prvelonit.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>

using fixture::Engine;
using fixture::FixtureDb;
using fixture::Procedure;

namespace {

// The posting procedure takes its time: each call waits a second and a half once it has been
// recorded, before it posts.
void slowDown(const FixtureDb& database)
{
    database.execute("create trigger llamada_lenta for llamadas after insert as"
                     " declare desde timestamp; begin desde = cast('now' as timestamp);"
                     " while (datediff(millisecond from desde to cast('now' as timestamp))"
                     " < 1500) do begin end end");
}

// Connections to the database other than the one asking (user connections only).
int foreignAttachments(const FixtureDb& database)
{
    const auto rows = database.query("select count(*) from mon$attachments"
                                     " where mon$attachment_id <> current_connection"
                                     " and mon$system_flag = 0");
    return std::stoi(rows.at(0).at(0));
}

// Whether a handler is installed for the signal.
bool handled(int signal)
{
    struct sigaction action = {};
    sigaction(signal, nullptr, &action);
    return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

// Does what a person or the system does a moment from now, while the program is busy.
std::thread soon(const std::function<void()>& action)
{
    return std::thread([action] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        action();
    });
}

// The posting window as start-up makes it, the main window, counting its closes; the test
// deletes it.
std::unique_ptr<Tfparvelo> startWindow(int& closes)
{
    Tfparvelo* window = nullptr;
    platform::application()->CreateForm(window);
    QObject::connect(window, &platform::Form::OnClose, window,
                     [&closes](platform::CloseAction&) { ++closes; });
    return std::unique_ptr<Tfparvelo>(window);
}

} // namespace

class TestClosing : public QObject {
    Q_OBJECT

    Installation installation_;

private slots:
    void initTestCase() { installation_.setDirectory(installation_.folder()); }

    void endSignalAfterConnecting_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void endSignalAfterConnecting()
    {
        QFETCH(int, signal);
        FixtureDb database(Engine::Server, Procedure::Posting);
        int closes = 0;
        std::unique_ptr<Tfparvelo> window = startWindow(closes);
        window->Servidor->addItem(QString::fromStdString(database.serverEntry()));
        window->Tusua->setText(QStringLiteral("SYSDBA"));
        window->TClave->setText(qEnvironmentVariable("ISC_PASSWORD"));
        window->Cia->setText(QStringLiteral("01"));
        bool connected = false;
        bool clientHandlers = false;
        const int code = runProgram([&] {
            window->Cia->setFocus();
            press(Qt::Key_Tab);
            connected = window->Brontel.Connected();
            clientHandlers = handled(SIGINT) && handled(SIGTERM);
            ::kill(::getpid(), signal);
        });
        QVERIFY(connected);
        QVERIFY(clientHandlers); // the client's own, which the program never lets run
        QCOMPARE(code, 0);
        QCOMPARE(closes, 1);
        QCOMPARE(database.foreignTransactions(), 0);
        window.reset(); // the program's end closes the connection
        QCOMPARE(foreignAttachments(database), 0);
        QVERIFY(database.calls().empty());
    }

    void inputDuringAPostingRun_data()
    {
        QTest::addColumn<bool>("signal"); // else a second F2
        QTest::newRow("a second F2") << false;
        QTest::newRow("SIGTERM") << true;
    }

    void inputDuringAPostingRun()
    {
        // What comes while the posting runs waits until the run has posted and closed the
        // window: a second F2 then reaches nothing, and the end signal finds the program ending.
        // One posting, no message, nothing left on the server.
        QFETCH(bool, signal);
        FixtureDb database(Engine::Server, Procedure::Posting);
        slowDown(database);
        int closes = 0;
        std::unique_ptr<Tfparvelo> window = startWindow(closes);
        window->Brontel.Params.SetValue("Database", database.location());
        window->EFecIni->setDate(QDate(2024, 3, 1));
        window->EFecFin->setDate(QDate(2024, 3, 31));
        window->Pref->setText(QStringLiteral("AB"));
        BoxWatch person;
        std::thread meanwhile;
        qint64 runTook = 0;
        const int code = runProgram([&] {
            meanwhile = soon([signal] {
                if (signal)
                    ::kill(::getpid(), SIGTERM);
                else
                    queueKeyPress(Qt::Key_F2);
            });
            QElapsedTimer run;
            run.start();
            press(Qt::Key_F2);
            runTook = run.elapsed();
        });
        meanwhile.join();
        QVERIFY2(runTook > 1000, qPrintable(QString::number(runTook))); // still running meanwhile
        QCOMPARE(code, 0);
        QCOMPARE(closes, 1);
        QCOMPARE(person.seen().size(), 0);
        window.reset();
        QCOMPARE(database.calls().size(), size_t(1));
        QCOMPARE(database.journal(), fixture::abDocuments);
        QCOMPARE(foreignAttachments(database), 0);
    }
};

PARVELO_TEST_MAIN(TestClosing)

#include "tst_closing.moc"
