// The installation directory at start-up: the message for a missing registry key and the error
// box for a value that cannot be taken, both shown before the window, which then works.
#include "installation.h"
#include "support/testmain.h"

#include <QPointer>
#include <QTest>

class TestInstallDir : public QObject {
    Q_OBJECT

private slots:
    void keyThatCannotBeOpenedIsReportedBeforeTheWindow_data();
    void keyThatCannotBeOpenedIsReportedBeforeTheWindow();
    void valueThatCannotBeTakenEndsTheServerList_data();
    void valueThatCannotBeTakenEndsTheServerList();

private:
    // Starts the window; checks that it exists and that exactly one box opened, titled
    // "Parvelo", while no window was showing; box receives it.
    void startThroughOneBox(QPointer<Tfparvelo>& window, SeenBox& box);
    // Shows the window and types into it.
    void windowWorks(Tfparvelo* window);
};

void TestInstallDir::startThroughOneBox(QPointer<Tfparvelo>& window, SeenBox& box)
{
    QList<SeenBox> boxes;
    window = startWindow(boxes);
    QVERIFY(window);
    QCOMPARE(boxes.size(), 1);
    box = boxes.first();
    QVERIFY2(!box.otherWindowVisible, "a window was showing while the box was open");
    QCOMPARE(box.title, QStringLiteral("Parvelo"));
}

void TestInstallDir::windowWorks(Tfparvelo* window)
{
    QVERIFY(!window->isVisible());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->Tusua->setFocus();
    QTest::keyClicks(window->Tusua, QStringLiteral("sysdba"));
    QCOMPARE(window->Tusua->text(), QStringLiteral("sysdba"));
}

void TestInstallDir::keyThatCannotBeOpenedIsReportedBeforeTheWindow_data()
{
    QTest::addColumn<QByteArray>("registry"); // the lines of the registry file; empty: no file

    QTest::newRow("no registry file") << QByteArray();
    QTest::newRow("key missing")
        << QByteArray("[HKEY_LOCAL_MACHINE\\Software\\Talvek\\Brontel2017]\r\n\"Directorio\"=\"/srv\"\r\n");
    QTest::newRow("key under the current user only")
        << QByteArray("[HKEY_CURRENT_USER\\Software\\Talvek\\Brontel2018]\r\n\"Directorio\"=\"/srv\"\r\n");
}

void TestInstallDir::keyThatCannotBeOpenedIsReportedBeforeTheWindow()
{
    QFETCH(QByteArray, registry);

    Installation installation;
    if (registry.isEmpty())
        qputenv("PARVELO_REGISTRY", QFile::encodeName(installation.folder() + "/none.reg"));
    else
        installation.setRegistry(registry);

    QPointer<Tfparvelo> window;
    SeenBox box;
    startThroughOneBox(window, box);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(box.text, QStringLiteral("No se encontró la Clave "
                                      "HKEY_LOCAL_MACHINE\\Software\\Talvek\\Brontel2018\\Directorio"));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    windowWorks(window);
    delete window;
}

void TestInstallDir::valueThatCannotBeTakenEndsTheServerList_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("message");

    QTest::newRow("dword") << QByteArray("\"Directorio\"=dword:00000001")
                           << "Invalid data type for 'Directorio'";
    QTest::newRow("unreadable") << QByteArray("\"Directorio\"=\"C:\\Brontel\"")
                                << "Failed to get data for 'Directorio'";
}

void TestInstallDir::valueThatCannotBeTakenEndsTheServerList()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, message);

    Installation installation;
    installation.setRegistry("[HKEY_LOCAL_MACHINE\\Software\\Talvek\\Brontel2018]\r\n" + value + "\r\n");

    QPointer<Tfparvelo> window;
    SeenBox box;
    startThroughOneBox(window, box);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(box.text, message);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(window->Servidor->count(), 0);
    QCOMPARE(window->Servidor->currentIndex(), -1);
    windowWorks(window);
    delete window;
}

PARVELO_TEST_MAIN(TestInstallDir)

#include "tst_installdir.moc"
