// The posting run of the window against the real Firebird server and the embedded engine: the
// statement that reaches the procedure byte for byte, what the user sees after a posting, after
// an empty one and after a failing one, and what stays in the database.
#include "support/fixturedb.h"
#include "window/installation.h"

#include "platform/application.h"
#include "prvelonit.h"
#include "support/testmain.h"

#include <QDate>
#include <QTest>

#include <memory>

using fixture::Engine;
using fixture::FixtureDb;
using fixture::Procedure;

namespace {

// The text Panel5 must show while the statement runs, and still shows after a failed run.
const char* const banner = "Generando informe. espere un momento...";
// The database named in the window's stored parameters; the last case only runs when nothing
// exists at this path.
const char* const storedDatabase = "/var/lib/firebird/3.0/data/brontel.fdb";

// The regional settings change to the named locale, as the system announces it.
void setRegional(const char* locale)
{
    // LC_ALL overrides the other locale variables, and sendEvent delivers the LocaleChange
    // synchronously, so the window created next already formats dates for this locale.
    qputenv("LC_ALL", locale);
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(qApp, &change);
}

// A window set for a run: shown, on the database, with the period and the prefix.
void prepare(Tfparvelo& window, const std::string& database, QDate first, QDate last,
             const QString& prefix)
{
    // Shown and exposed before the run, so the banner's paint events can be seen during it.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Points the window's connection at the fixture in place of its stored database.
    window.Brontel.Params.SetValue("Database", database);
    window.EFecIni->setDate(first);
    window.EFecFin->setDate(last);
    window.Pref->setText(prefix);
}

// Notes every painting of the banner with the text it showed.
class BannerWatch : public QObject {
public:
    // Installs itself as the label's event filter when constructed, so it must be built before the
    // run starts.
    explicit BannerWatch(QLabel* banner) : banner_(banner) { banner->installEventFilter(this); }
    const QStringList& painted() const { return painted_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == banner_ && event->type() == QEvent::Paint)
            painted_.append(banner_->text());
        // Returning false lets the paint go on; the watch only records.
        return false;
    }

private:
    QLabel* banner_;
    QStringList painted_;
};

// boxesBeforeClose stays -1 when no close was requested; otherwise it holds how many boxes had
// been answered when the first-recorded close came, e.g. 1 when the message preceded the close.
struct Run {
    QList<SeenBox> boxes;
    int closeRequests = 0;
    qsizetype boxesBeforeClose = -1;
};

// Starts the posting as the run button does (through the event loop, so that an error reaches
// the error box), a person answering each box, and waits until the handler has returned.
Run run(Tfparvelo& window)
{
    Run result;
    BoxAnswerer person;
    // Counts OnClose emissions and how many boxes were answered at that moment.
    const auto watch = QObject::connect(&window, &platform::Form::OnClose,
                                        [&](platform::CloseAction&) {
                                            ++result.closeRequests;
                                            result.boxesBeforeClose = person.seen().size();
                                        });
    bool returned = false;
    QMetaObject::invokeMethod(&window, "SpeedButton3Click", Qt::QueuedConnection);
    // Queued after the click, so it marks the return once the loop reaches it; qWaitFor spins the
    // event loop for up to 30 seconds.
    QMetaObject::invokeMethod(&window, [&] { returned = true; }, Qt::QueuedConnection);
    if (!QTest::qWaitFor([&] { return returned; }, 30000))
        qFatal("the posting run did not return");
    // The lambda holds result and person by reference, so it is disconnected before those locals
    // go away and later closes are not counted.
    QObject::disconnect(watch);
    // Closing the main window queued the end of the program's loop; the tests go on instead.
    QCoreApplication::removePostedEvents(qApp, QEvent::MetaCall);
    // Copied after the run, so every box the run showed, before or after the close, is included.
    result.boxes = person.seen();
    return result;
}

} // namespace

class TestPostingRun : public QObject {
    Q_OBJECT

    std::unique_ptr<FixtureDb> recording_;

private slots:
    // Shared by the statement cases and the no-row case; its procedure returns no row, and the
    // XX-0001 journal row proves later that nothing was deleted.
    void initTestCase()
    {
        recording_ = std::make_unique<FixtureDb>(Engine::Server, Procedure::NoRows);
        recording_->execute("insert into journal (documento, valor) values ('XX-0001', 1)");
    }

    // The dates reach the statement in the locale's short date format and the prefix inside single
    // quotes with each quote doubled.
    void statementReachesTheProcedure_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QByteArray>("statement");
        QTest::addColumn<QByteArrayList>("arguments"); // as the procedure received them

        const QDate march1(2024, 3, 1), march31(2024, 3, 31);
        QTest::newRow("dd/MM/yyyy") << QByteArray("en_GB.UTF-8") << march1 << march31 << "AB"
            << QByteArray("select * from contado_kolbra_nit('01/03/2024', '31/03/2024', 'AB')")
            << QByteArrayList{"01/03/2024", "31/03/2024", "AB"};
        QTest::newRow("quote in the prefix") << QByteArray("en_GB.UTF-8") << march1 << march31
            << "O'B"
            << QByteArray("select * from contado_kolbra_nit('01/03/2024', '31/03/2024', 'O''B')")
            << QByteArrayList{"01/03/2024", "31/03/2024", "O'B"};
        QTest::newRow("empty prefix") << QByteArray("en_GB.UTF-8") << march1 << march31 << ""
            << QByteArray("select * from contado_kolbra_nit('01/03/2024', '31/03/2024', '')")
            << QByteArrayList{"01/03/2024", "31/03/2024", ""};
        // en_US gives month first and a two-digit year, so 1 March 2024 becomes 3/1/24.
        QTest::newRow("M/d/yy: month first, two-digit year")
            << QByteArray("en_US.UTF-8") << march1 << march31 << "AB"
            << QByteArray("select * from contado_kolbra_nit('3/1/24', '3/31/24', 'AB')")
            << QByteArrayList{"3/1/24", "3/31/24", "AB"};
        QTest::newRow("dd.MM.yy") << QByteArray("de_DE.UTF-8") << march1 << march31 << "AB"
            << QByteArray("select * from contado_kolbra_nit('01.03.24', '31.03.24', 'AB')")
            << QByteArrayList{"01.03.24", "31.03.24", "AB"};
        QTest::newRow("first date after the last")
            << QByteArray("en_GB.UTF-8") << march31 << march1 << "AB"
            << QByteArray("select * from contado_kolbra_nit('31/03/2024', '01/03/2024', 'AB')")
            << QByteArrayList{"31/03/2024", "01/03/2024", "AB"};
        QTest::newRow("blanks kept") << QByteArray("en_GB.UTF-8") << march1 << march31
            << " AB "
            << QByteArray("select * from contado_kolbra_nit('01/03/2024', '31/03/2024', ' AB ')")
            << QByteArrayList{"01/03/2024", "31/03/2024", " AB "};
        // The prefix must reach the procedure as the Windows-1252 bytes shown, not as UTF-8.
        QTest::newRow("Windows-1252 bytes") << QByteArray("en_GB.UTF-8") << march1 << march31
            << QString::fromUtf8("AÑO€")
            << QByteArray("select * from contado_kolbra_nit('01/03/2024', '31/03/2024', "
                          "'A\xD1O\x80')")
            << QByteArrayList{"01/03/2024", "31/03/2024", "A\xD1O\x80"};
        // The quote inside the prefix is doubled, so the whole text stays one string argument and
        // the delete never runs.
        QTest::newRow("statement in the prefix") << QByteArray("en_GB.UTF-8") << march1
            << march31 << "x'); delete from journal; --"
            << QByteArray("select * from contado_kolbra_nit('01/03/2024', '31/03/2024', "
                          "'x''); delete from journal; --')")
            << QByteArrayList{"01/03/2024", "31/03/2024", "x'); delete from journal; --"};
    }

    void statementReachesTheProcedure()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, prefix);
        QFETCH(QByteArray, statement);
        QFETCH(QByteArrayList, arguments);
        setRegional(locale.constData());
        Tfparvelo window;
        prepare(window, recording_->location(), first, last, prefix);
        // A time of day in the pickers is not written.
        window.EFecIni->setTime(QTime(23, 59, 59));

        run(window);
        QCOMPARE(QByteArray::fromStdString(window.CRepArticulos.CommandText()), statement);
        // Calls accumulate across rows in the shared fixture, so only the last one belongs to this
        // run.
        const fixture::Call received = recording_->calls().back();
        QCOMPARE((QByteArrayList{QByteArray::fromStdString(received.fechaIni),
                                 QByteArray::fromStdString(received.fechaFin),
                                 QByteArray::fromStdString(received.prefijo)}),
                 arguments);
        // Only the procedure ran.
        QCOMPARE(recording_->journal(), std::vector<std::string>{"XX-0001"});
    }

    void postingClosesTheWindowAndPersists_data()
    {
        QTest::addColumn<int>("engine");
        QTest::newRow("server") << int(Engine::Server);
        QTest::newRow("embedded engine") << int(Engine::Embedded);
    }

    void postingClosesTheWindowAndPersists()
    {
        QFETCH(int, engine);
        setRegional("en_GB.UTF-8");
        FixtureDb db(Engine(engine), Procedure::Posting);
        {
            Tfparvelo window;
            prepare(window, db.location(), QDate(2024, 3, 1), QDate(2024, 3, 31), "AB");
            const BannerWatch watch(window.Panel5);

            const Run result = run(window);
            QVERIFY(result.boxes.isEmpty());
            QCOMPARE(result.closeRequests, 1);
            // The banner was on screen while the statement ran, and is hidden since.
            QVERIFY(watch.painted().contains(banner));
            QVERIFY(!window.Panel5->isVisible());
            QVERIFY(!window.CRepArticulos.Active());
            // Transactions are counted only on the server.
            if (Engine(engine) == Engine::Server)
                QCOMPARE(db.foreignTransactions(), 0);
        }
        // The program has ended: the posting is there for everyone else.
        QCOMPARE(db.journal(), fixture::abDocuments);
        // Exactly one call: the posting ran once.
        QCOMPARE(db.calls().size(), size_t(1));
    }

    // Run against the no-row fixture, the window shows exactly one box without an icon, then
    // requests its close.
    void noRowShowsTheMessageThenCloses()
    {
        Tfparvelo window;
        prepare(window, recording_->location(), QDate(2024, 3, 1), QDate(2024, 3, 31), "AB");

        const Run result = run(window);
        QCOMPARE(result.boxes.size(), 1);
        QCOMPARE(result.boxes[0].title, QString("Parvelo"));
        QCOMPARE(result.boxes[0].text, QString("No se pudo contabilizar las facturas."));
        QCOMPARE(result.boxes[0].icon, QMessageBox::NoIcon);
        QCOMPARE(result.closeRequests, 1);
        QCOMPARE(result.boxesBeforeClose, 1); // closed after the message
        QVERIFY(!window.Panel5->isVisible());
        QCOMPARE(recording_->foreignTransactions(), 0);
    }

    // The raising procedure makes the run fail; after the error box the window must stay usable,
    // and the same window then posts with the new prefix.
    void failureLeavesTheWindowOpenForAnotherRun()
    {
        setRegional("en_GB.UTF-8");
        FixtureDb db(Engine::Server, Procedure::Raising);
        Tfparvelo window;
        prepare(window, db.location(), QDate(2024, 3, 1), QDate(2024, 3, 31), "AB");
        // Enabled beforehand, so the check afterwards shows the failure did not disable the
        // button.
        window.SpeedButton3->setEnabled(true);

        Run result = run(window);
        QCOMPARE(result.boxes.size(), 1);
        QCOMPARE(result.boxes[0].icon, QMessageBox::Critical);
        QVERIFY2(result.boxes[0].text.startsWith("SQL Server Error: exception ") &&
                     result.boxes[0].text.contains(fixture::failureText),
                 qPrintable(result.boxes[0].text));
        QCOMPARE(result.closeRequests, 0);
        QVERIFY(window.isVisible());
        QVERIFY(window.Panel5->isVisible());
        QCOMPARE(window.Panel5->text(), QString(banner));
        QVERIFY(window.SpeedButton3->isEnabled());
        QVERIFY(!window.CRepArticulos.Active());
        QCOMPARE(db.foreignTransactions(), 0);
        // No call is recorded, since the raise undid the statement's work.
        QCOMPARE(db.calls().size(), size_t(0));

        // Another text in the banner meanwhile; the next run sets its own and reads the inputs
        // anew.
        window.Panel5->setText("Conectando a la base de datos 01 ...");
        window.Pref->setText("CD");
        // The same database now posts, so the second run succeeds and writes the CD document.
        db.setProcedure(Procedure::Posting);
        const BannerWatch watch(window.Panel5);
        result = run(window);
        QVERIFY(result.boxes.isEmpty());
        QCOMPARE(result.closeRequests, 1);
        QVERIFY(watch.painted().contains(banner));
        QCOMPARE(db.calls().back().prefijo, std::string("CD"));
        QCOMPARE(db.journal(), std::vector<std::string>{"CD-0001"});
    }

    void runBeforeAnyCompanyConnectionUsesTheStoredList()
    {
        if (QFile::exists(storedDatabase))
            QSKIP("this machine has a database at the stored location");
        Tfparvelo window;
        // The stored parameters as the window holds them before any company connection sets
        // another database.
        QCOMPARE(window.Brontel.Params.Lines(),
                 (std::vector<std::string>{
                     "DriverName=Interbase", "BlobSize=-1", "CommitRetain=False",
                     std::string("Database=") + storedDatabase, "ErrorResourceFile=",
                     "LocaleCode=0000", "Password=", "RoleName=RoleName", "ServerCharSet=",
                     "SQLDialect=3", "Interbase TransIsolation=ReadCommited", "User_Name=sysdba",
                     "WaitOnLocks=True"}));
        window.show();

        const Run result = run(window);
        QCOMPARE(result.boxes.size(), 1);
        // The open fails at the stored path, and the box quotes that path.
        QVERIFY2(result.boxes[0].text.startsWith("SQL Server Error: I/O error during \"open\"") &&
                     result.boxes[0].text.contains(storedDatabase),
                 qPrintable(result.boxes[0].text));
        QCOMPARE(result.closeRequests, 0);
        QVERIFY(window.Panel5->isVisible());
        // After the failure the banner stays on screen and the connection stays closed.
        QVERIFY(!window.Brontel.Connected());
    }
};

PARVELO_TEST_MAIN(TestPostingRun)

#include "tst_postingrun.moc"
