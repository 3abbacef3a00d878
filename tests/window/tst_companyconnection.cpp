// Leaving the company field connects the posting window to that company's database on the real
// server: what the window shows while it connects and after, what the connection is set to, and
// which ways of leaving the field connect at all. A relay in front of the server shows when the
// window opens and closes its connection.
#include "installation.h"
#include "serverproxy.h"
#include "support/fixturedb.h"

#include "platform/text.h"
#include "support/testmain.h"

#include <QDateTime>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using fixture::Engine;
using fixture::FixtureDb;
using fixture::Procedure;

namespace {

QString banner(const QString& company)
{
    return QStringLiteral("Conectando a la base de datos ") + company + QStringLiteral(" ...");
}

QString qs(const std::string& text)
{
    return platform::fromAnsi(text);
}

// The server entry that reaches a fixture's database through the relay.
QString throughRelay(const ServerProxy& relay, const FixtureDb& db)
{
    const QString direct = qs(db.serverEntry());
    return relay.host() + direct.mid(direct.indexOf(u':') + 1);
}

// Notes in the log every painting of a banner with the text it showed.
class BannerWatch : public QObject {
public:
    BannerWatch(QLabel* banner, EventLog& log) : banner_(banner), log_(log)
    {
        banner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == banner_ && event->type() == QEvent::Paint)
            log_.add(QStringLiteral("paint ") + banner_->text());
        return false;
    }

private:
    QLabel* banner_;
    EventLog& log_;
};

// What the window holds that leaving the company field may change.
struct WindowState {
    QStringList params;
    bool connected = false;
    bool bannerVisible = false;
    QString bannerText;
    QDateTime from, to;
    bool runEnabled = false;

    bool operator==(const WindowState& o) const
    {
        return params == o.params && connected == o.connected
            && bannerVisible == o.bannerVisible && bannerText == o.bannerText && from == o.from
            && to == o.to && runEnabled == o.runEnabled;
    }
};

QStringList paramsOf(const Tfparvelo* window)
{
    QStringList lines;
    for (const std::string& line : window->Brontel.Params.Lines())
        lines.append(qs(line));
    return lines;
}

WindowState stateOf(const Tfparvelo* window)
{
    return {paramsOf(window),          window->Brontel.Connected(), window->Panel5->isVisible(),
            window->Panel5->text(),    window->EFecIni->dateTime(), window->EFecFin->dateTime(),
            window->SpeedButton3->isEnabled()};
}

// The parameter lines after a company connection: the stored lines with the location and the
// credentials in place of the lines of those names, under the names as the window writes them.
QStringList connectedParams(const QStringList& stored, const QString& location,
                            const QString& user, const QString& password)
{
    QStringList lines;
    for (const QString& line : stored) {
        const QString name = line.section(u'=', 0, 0);
        if (name.compare(QLatin1String("Database"), Qt::CaseInsensitive) == 0)
            lines.append(QStringLiteral("Database=") + location);
        else if (name.compare(QLatin1String("User_Name"), Qt::CaseInsensitive) == 0)
            lines.append(QStringLiteral("User_Name=") + user);
        else if (name.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0)
            lines.append(QStringLiteral("password=") + password);
        else
            lines.append(line);
    }
    return lines;
}

// The date of a picker became today, read around the change; its time of day stayed.
bool becameToday(const QDateTime& now, const QDateTime& before, QDate dayBefore, QDate dayAfter)
{
    return (now.date() == dayBefore || now.date() == dayAfter) && now.time() == before.time();
}

} // namespace

class TestCompanyConnection : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void leavingTheCompanyConnects_data();
    void leavingTheCompanyConnects();
    void anEmptyFieldChangesNothing_data();
    void anEmptyFieldChangesNothing();
    void locationTakesTheTextsUnchanged_data();
    void locationTakesTheTextsUnchanged();
    void leavingTwiceConnectsTwice();
    void failedConnectAfterASuccessfulOne();
    void windowSwitchDoesNotConnect();

private:
    // Starts the window the way the program does, with these server entries in the
    // installation, and types the credentials and the company code; the focus is in the
    // company field. The helpers check as they go: a test ends when one of them failed.
    void start(const QStringList& servers, const QString& company);
    // Leaves the company field: "Tab", "Shift+Tab" or "click on the prefix"; a person answers
    // every box that opens meanwhile.
    void leave(const QString& how);
    // Gives the focus back to the company field, the window active.
    void focusCompany();

    std::unique_ptr<Installation> installation;
    QPointer<Tfparvelo> window;
    EventLog log;
    std::unique_ptr<BannerWatch> watch;
    QList<SeenBox> boxes;
};

void TestCompanyConnection::init()
{
    installation = std::make_unique<Installation>();
    installation->setDirectory(installation->folder());
    log.clear();
    boxes.clear();
}

void TestCompanyConnection::cleanup()
{
    watch.reset();
    delete window;
    installation.reset();
}

void TestCompanyConnection::start(const QStringList& servers, const QString& company)
{
    QByteArray list;
    for (const QString& server : servers)
        list += QByteArray::fromStdString(platform::toAnsi(server)) + "\r\n";
    Installation::write(installation->serverList(), list);
    QList<SeenBox> startBoxes;
    window = startWindow(startBoxes);
    QVERIFY(window);
    QCOMPARE(startBoxes.size(), 0);
    watch = std::make_unique<BannerWatch>(window->Panel5, log);
    window->show();
    // A window is drawn at once only once it is on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(QTest::qWaitForWindowActive(window));

    window->Tusua->setText(qEnvironmentVariable("ISC_USER"));
    window->TClave->setText(qEnvironmentVariable("ISC_PASSWORD"));
    window->Cia->setText(company);
    focusCompany();
}

void TestCompanyConnection::focusCompany()
{
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    window->Cia->setFocus();
    QVERIFY(window->Cia->hasFocus());
}

void TestCompanyConnection::leave(const QString& how)
{
    BoxAnswerer person;
    if (how == "Tab")
        QTest::keyClick(window->Cia, Qt::Key_Tab);
    else if (how == "Shift+Tab")
        QTest::keyClick(window->Cia, Qt::Key_Backtab, Qt::ShiftModifier);
    else if (how == "click on the prefix")
        QTest::mouseClick(window->Pref, Qt::LeftButton);
    else
        QFAIL(qPrintable("no way to leave: " + how));
    boxes += person.seen();
}

void TestCompanyConnection::leavingTheCompanyConnects_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Tab") << "Tab";
    QTest::newRow("Shift+Tab") << "Shift+Tab";
    QTest::newRow("click on the prefix") << "click on the prefix";
}

void TestCompanyConnection::leavingTheCompanyConnects()
{
    QFETCH(QString, how);
    FixtureDb db(Engine::Server, Procedure::Posting, "07");
    ServerProxy relay(log, fixture::serverPort());
    start({throughRelay(relay, db), "otro:/srv"}, "07");
    if (QTest::currentTestFailed())
        return;
    const QStringList stored = paramsOf(window);
    const QDateTime from(QDate(2010, 3, 4), QTime(13, 14, 15, 678));
    const QDateTime to(QDate(2011, 5, 6), QTime(22, 33, 44, 5));
    window->EFecIni->setDateTime(from);
    window->EFecFin->setDateTime(to);

    const QDate dayBefore = QDate::currentDate();
    leave(how);
    const QDate dayAfter = QDate::currentDate();

    QCOMPARE(boxes.size(), 0);
    // The banner was painted with its text before the window reached the server.
    const QStringList events = log.entries();
    const int connect = events.indexOf("connect 1");
    QVERIFY2(connect > 0, qPrintable(events.join(", ")));
    QCOMPARE(events.at(connect - 1), "paint " + banner("07"));
    QCOMPARE(events.filter("connect").size(), 1);

    const QString location = qs(db.location()).replace(qs(db.serverEntry()),
                                                       throughRelay(relay, db));
    QCOMPARE(paramsOf(window), connectedParams(stored, location, qEnvironmentVariable("ISC_USER"),
                                               qEnvironmentVariable("ISC_PASSWORD")));
    QVERIFY(window->Brontel.Connected());
    QVERIFY(becameToday(window->EFecIni->dateTime(), from, dayBefore, dayAfter));
    QVERIFY(becameToday(window->EFecFin->dateTime(), to, dayBefore, dayAfter));
    QVERIFY(window->Panel5->isHidden());
    QVERIFY(window->EFecIni->hasFocus());
    QTest::qWait(20);
    QVERIFY(window->EFecIni->hasFocus());
    QVERIFY(window->SpeedButton3->isEnabled());
}

void TestCompanyConnection::anEmptyFieldChangesNothing_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("company");
    QTest::addColumn<bool>("connectedBefore");

    const QString user = qEnvironmentVariable("ISC_USER");
    const QString password = qEnvironmentVariable("ISC_PASSWORD");
    QTest::newRow("no password") << user << "" << "07" << false;
    QTest::newRow("no user") << "" << password << "07" << false;
    QTest::newRow("no company") << user << password << "" << false;
    QTest::newRow("nothing but a company") << "" << "" << "07" << false;
    QTest::newRow("no password after a connection") << user << "" << "08" << true;
}

void TestCompanyConnection::anEmptyFieldChangesNothing()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, company);
    QFETCH(bool, connectedBefore);
    FixtureDb db(Engine::Server, Procedure::Posting, "07");
    ServerProxy relay(log, fixture::serverPort());
    start({throughRelay(relay, db)}, "07");
    if (QTest::currentTestFailed())
        return;
    if (connectedBefore) {
        leave("Tab");
        QVERIFY(window->Brontel.Connected());
        focusCompany();
        if (QTest::currentTestFailed())
            return;
    }
    window->Tusua->setText(user);
    window->TClave->setText(password);
    window->Cia->setText(company);
    window->EFecIni->setDate(QDate(2012, 1, 2));
    const WindowState before = stateOf(window);
    const QStringList eventsBefore = log.entries();

    leave("Shift+Tab");

    QCOMPARE(boxes.size(), 0);
    QVERIFY(stateOf(window) == before);
    QCOMPARE(log.entries(), eventsBefore);
    // The focus went where the person moved it.
    QVERIFY(window->TClave->hasFocus());
}

void TestCompanyConnection::locationTakesTheTextsUnchanged_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<bool>("serverList");

    QTest::newRow("company of blanks") << "  " << true;
    QTest::newRow("company with a slash") << "01/02" << true;
    QTest::newRow("no server entry") << "07" << false;
}

void TestCompanyConnection::locationTakesTheTextsUnchanged()
{
    QFETCH(QString, company);
    QFETCH(bool, serverList);
    FixtureDb db(Engine::Server, Procedure::Posting, platform::toAnsi(company));
    start(serverList ? QStringList{qs(db.serverEntry())} : QStringList{}, company);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(window->Servidor->count(), serverList ? 1 : 0);
    const QDateTime from = window->EFecIni->dateTime();

    leave("Tab");

    const QString location = (serverList ? qs(db.serverEntry()) : QString())
        + QStringLiteral("/datos/") + company + QStringLiteral("/brontel.fdb");
    QCOMPARE(qs(window->Brontel.Params.Value("Database")), location);
    QVERIFY(log.entries().contains("paint " + banner(company)));
    if (serverList) {
        // The fixture's database is at that location: the handler runs to its end.
        QCOMPARE(boxes.size(), 0);
        QVERIFY(window->Brontel.Connected());
        QVERIFY(window->Panel5->isHidden());
        QVERIFY(window->SpeedButton3->isEnabled());
        QVERIFY(window->EFecIni->date() != from.date());
    } else {
        // Nothing is there: the connect fails and the handler ends at it, the banner showing.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].icon, QMessageBox::Critical);
        QVERIFY2(boxes[0].text.contains(location), qPrintable(boxes[0].text));
        QVERIFY(!window->Brontel.Connected());
        QVERIFY(window->Panel5->isVisible());
        QCOMPARE(window->Panel5->text(), banner(company));
        QVERIFY(!window->SpeedButton3->isEnabled());
        QCOMPARE(window->EFecIni->dateTime(), from);
    }
}

void TestCompanyConnection::leavingTwiceConnectsTwice()
{
    FixtureDb db(Engine::Server, Procedure::Posting, "07");
    ServerProxy relay(log, fixture::serverPort());
    start({throughRelay(relay, db)}, "07");
    if (QTest::currentTestFailed())
        return;
    leave("Tab");
    QVERIFY(window->EFecIni->hasFocus());

    // A period chosen meanwhile goes back to today.
    window->EFecIni->setDate(QDate(2015, 6, 1));
    window->EFecFin->setDate(QDate(2015, 6, 30));
    focusCompany();
    if (QTest::currentTestFailed())
        return;
    const QDate dayBefore = QDate::currentDate();
    leave("Shift+Tab");
    const QDate dayAfter = QDate::currentDate();

    QCOMPARE(boxes.size(), 0);
    // The second connect found the connection closed: it made a connection of its own, and the
    // first one ended.
    QTRY_COMPARE(log.entries().filter(QRegularExpression("^(connect|close) ")),
                 QStringList({"connect 1", "close 1", "connect 2"}));
    QVERIFY(window->Brontel.Connected());
    QVERIFY(window->EFecIni->date() == dayBefore || window->EFecIni->date() == dayAfter);
    QVERIFY(window->EFecFin->date() == dayBefore || window->EFecFin->date() == dayAfter);
    QVERIFY(window->EFecIni->hasFocus());
}

void TestCompanyConnection::failedConnectAfterASuccessfulOne()
{
    FixtureDb db(Engine::Server, Procedure::Posting, "07");
    ServerProxy relay(log, fixture::serverPort());
    start({qs(db.serverEntry()), throughRelay(relay, db)}, "07");
    if (QTest::currentTestFailed())
        return;
    leave("Tab");
    QVERIFY(window->Brontel.Connected());

    // The person picks the second server, which turns the connection away this once, and
    // chooses a period.
    window->Servidor->setCurrentIndex(1);
    relay.refuse(1);
    const QDateTime from(QDate(2015, 6, 1), QTime(8, 0));
    const QDateTime to(QDate(2015, 6, 30), QTime(9, 0));
    window->EFecIni->setDateTime(from);
    window->EFecFin->setDateTime(to);
    focusCompany();
    if (QTest::currentTestFailed())
        return;
    leave("Tab");

    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(boxes[0].title, "Parvelo");
    // The data layer's text for the connection the relay turned away.
    QVERIFY2(boxes[0].text.startsWith("SQL Server Error: connection rejected by remote interface"),
             qPrintable(boxes[0].text));
    QCOMPARE(log.entries().filter(QRegularExpression("^(connect|refuse) ")),
             QStringList({"connect 1", "refuse 1"}));
    QVERIFY(!window->Brontel.Connected());
    QVERIFY(window->Panel5->isVisible());
    QCOMPARE(window->Panel5->text(), banner("07"));
    QVERIFY(window->SpeedButton3->isEnabled());
    QCOMPARE(window->EFecIni->dateTime(), from);
    QCOMPARE(window->EFecFin->dateTime(), to);
    const QString failedLocation = qs(db.location()).replace(qs(db.serverEntry()),
                                                             throughRelay(relay, db));
    QCOMPARE(qs(window->Brontel.Params.Value("Database")), failedLocation);

    // A posting run connects with what the failed attempt set: through the relay.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    BoxAnswerer person;
    QTest::mouseClick(window->SpeedButton3, Qt::LeftButton);
    QCOMPARE(log.entries().filter(QRegularExpression("^(connect|refuse) ")),
             QStringList({"connect 1", "refuse 1", "connect 2"}));
    QCOMPARE(db.calls().size(), size_t(1));
}

void TestCompanyConnection::windowSwitchDoesNotConnect()
{
    FixtureDb db(Engine::Server, Procedure::Posting, "07");
    ServerProxy relay(log, fixture::serverPort());
    start({throughRelay(relay, db)}, "07");
    if (QTest::currentTestFailed())
        return;
    const WindowState before = stateOf(window);

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!window->Cia->hasFocus());
    other.hide();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTRY_VERIFY(window->Cia->hasFocus());

    QVERIFY(stateOf(window) == before);
    QVERIFY(log.entries().filter("connect").isEmpty());
}

PARVELO_TEST_MAIN(TestCompanyConnection)

#include "tst_companyconnection.moc"
