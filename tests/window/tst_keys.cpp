// Keys and closing: F2 and Esc with and without Shift, Ctrl and Alt, the key going on to the
// focused control, the cancel button, and every close ending the message loop with exit code 0.
// F2 runs the posting: before any connection with the stored settings (which find no database),
// and on fixture databases of the embedded engine for a run that posts and one that fails.
#include "boxwatch.h"
#include "drive.h"
#include "installation.h"
#include "support/fixturedb.h"

#include "platform/application.h"
#include "prvelonit.h"
#include "support/testmain.h"

#include <QFile>
#include <QPointer>
#include <QTest>

#include <memory>

using fixture::Engine;
using fixture::FixtureDb;
using fixture::Procedure;

namespace {

const QString runBanner = QStringLiteral("Generando informe. espere un momento...");

// Counts the presses of one key that reach a control.
class KeyProbe : public QObject {
public:
    KeyProbe(QWidget* control, int key) : key_(key) { control->installEventFilter(this); }
    int presses() const { return presses_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == key_)
            ++presses_;
        return false;
    }

private:
    int key_;
    int presses_ = 0;
};

// The posting window as start-up makes it (an installation without a server list), the main
// window; the test deletes it.
Tfparvelo* startWindow()
{
    Tfparvelo* window = nullptr;
    platform::application()->CreateForm(window);
    return window;
}

// Counts the runs of the close handler into closes.
void countCloses(Tfparvelo* window, int& closes)
{
    QObject::connect(window, &platform::Form::OnClose, window,
                     [&closes](platform::CloseAction&) { ++closes; });
}

// Lets the message loop take what waits in the queue: 0 when the program was told to end, -7
// when it was still running a moment later.
int settle()
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-7); });
    guard.start(300);
    return QCoreApplication::exec();
}

} // namespace

class TestKeys : public QObject {
    Q_OBJECT

    Installation installation_;

private slots:
    void initTestCase() { installation_.setDirectory(installation_.folder()); }

    void keysAndModifiers_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        const QList<QPair<const char*, Qt::KeyboardModifiers>> modifiers = {
            {"", Qt::NoModifier},
            {"Shift+", Qt::ShiftModifier},
            {"Ctrl+", Qt::ControlModifier},
            {"Alt+", Qt::AltModifier},
            {"Shift+Ctrl+", Qt::ShiftModifier | Qt::ControlModifier},
            {"Shift+Alt+", Qt::ShiftModifier | Qt::AltModifier},
            {"Ctrl+Alt+", Qt::ControlModifier | Qt::AltModifier},
            {"Shift+Ctrl+Alt+", Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier},
        };
        for (const auto& [name, held] : modifiers) {
            QTest::addRow("%sF2", name) << int(Qt::Key_F2) << held;
            QTest::addRow("%sEsc", name) << int(Qt::Key_Escape) << held;
        }
    }

    void keysAndModifiers()
    {
        // Only F2 and Esc without Shift, Ctrl and Alt act; the key goes on to the focused
        // control in every case but the F2 whose run failed.
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        const bool acts = modifiers == Qt::NoModifier;
        const bool f2 = key == Qt::Key_F2;

        std::unique_ptr<Tfparvelo> window(startWindow());
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        int closes = 0;
        countCloses(window.get(), closes);
        window->Pref->setFocus();
        KeyProbe probe(window->Pref, key);
        BoxWatch person;

        press(key, modifiers);
        const int ended = settle();

        if (f2 && acts) {
            // The run, before any connection, with the stored settings: no database there.
            QCOMPARE(person.seen().size(), 1);
            QCOMPARE(person.seen().first().icon, QMessageBox::Critical);
            QVERIFY(window->Panel5->isVisible());
            QCOMPARE(window->Panel5->text(), runBanner);
            QCOMPARE(probe.presses(), 0);
        } else {
            QCOMPARE(person.seen().size(), 0);
            QVERIFY(!window->Panel5->isVisible());
            QCOMPARE(probe.presses(), 1);
        }
        const bool closed = !f2 && acts;
        QCOMPARE(closes, closed ? 1 : 0);
        QCOMPARE(ended, closed ? 0 : -7);
        QVERIFY(window->isVisible()); // a closing window stays until the program ends
        QCOMPARE(QApplication::focusWidget(), window->Pref); // also back after a box
    }

    void ordinaryKeysGoOn()
    {
        std::unique_ptr<Tfparvelo> window(startWindow());
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        int closes = 0;
        countCloses(window.get(), closes);
        window->Pref->setFocus();
        QTest::keyClicks(window->Pref, QStringLiteral("ab"));
        press(Qt::Key_C, Qt::ShiftModifier);
        press(Qt::Key_F2, Qt::ShiftModifier);
        press(Qt::Key_Backspace);
        press(Qt::Key_D);
        QCOMPARE(window->Pref->text(), QStringLiteral("abd"));
        // In a date picker, the arrow keys still change the date with F2 held back by Ctrl.
        window->EFecIni->setFocus();
        press(Qt::Key_F2, Qt::ControlModifier);
        press(Qt::Key_Up);
        QCOMPARE(window->EFecIni->date(), QDate(2003, 1, 21));
        QCOMPARE(settle(), -7);
        QCOMPARE(closes, 0);
    }

    void escapeBeforeAnythingElse_data()
    {
        // How the person closes: Esc in the first date, a click on the cancel button, or Esc
        // with a list dropped down (the list is its control's: the window sees its keys first,
        // so Esc closes the window, not just the list).
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("cancel button") << "button";
        QTest::newRow("Esc in the server list dropped down") << "server list";
        QTest::newRow("Esc in the first date's calendar") << "calendar";
    }

    void escapeBeforeAnythingElse()
    {
        QFETCH(QString, how);
        std::unique_ptr<Tfparvelo> window(startWindow());
        window->Servidor->addItems({QStringLiteral("a"), QStringLiteral("b")});
        int closes = 0;
        countCloses(window.get(), closes);
        BoxWatch person;
        const int code = runProgram([&] {
            if (how == "button") {
                QTest::mouseClick(window->SpeedButton2, Qt::LeftButton);
                return;
            }
            if (how == "server list")
                window->Servidor->showPopup();
            else if (how == "calendar")
                QTest::mouseClick(window->EFecIni, Qt::LeftButton, {},
                                  QPoint(window->EFecIni->width() - 6, window->EFecIni->height() / 2));
            QWidget* popup = QApplication::activePopupWidget();
            QCOMPARE(popup != nullptr, how != "Esc");
            press(Qt::Key_Escape);
        });
        QCOMPARE(code, 0);
        QCOMPARE(closes, 1);
        QCOMPARE(person.seen().size(), 0);
        QVERIFY(!window->CRepArticulos.Active());
        QVERIFY(!window->Brontel.Connected());
    }

    void keysQueuedBehindACompanyConnection()
    {
        // Tab leaves the company field and connects while Esc and F2 wait: Esc acts once the
        // connection is made and closes the window, and the F2 behind it reaches nothing, so
        // nothing is posted.
        FixtureDb database(Engine::Embedded, Procedure::Posting);
        std::unique_ptr<Tfparvelo> window(startWindow());
        window->Servidor->addItem(QString::fromStdString(database.serverEntry()));
        window->Tusua->setText(QStringLiteral("SYSDBA"));
        window->TClave->setText(QStringLiteral("clave"));
        window->Cia->setText(QStringLiteral("01"));
        bool connectedAtClose = false;
        int closes = 0;
        QObject::connect(window.get(), &platform::Form::OnClose, window.get(),
                         [&](platform::CloseAction&) {
                             ++closes;
                             connectedAtClose = window->Brontel.Connected();
                         });
        KeyProbe probe(window->EFecIni, Qt::Key_F2);
        BoxWatch person;
        const int code = runProgram([&] {
            window->Cia->setFocus();
            for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Escape, Qt::Key_F2})
                queueKeyPress(key);
        });
        QCOMPARE(code, 0);
        QCOMPARE(closes, 1);
        QVERIFY(connectedAtClose);
        QCOMPARE(probe.presses(), 0);
        QCOMPARE(person.seen().size(), 0);
        window.reset();
        QVERIFY(database.calls().empty());
    }

    void f2BeforeAnyConnection()
    {
        // The run button is still disabled; F2 runs all the same, with the stored settings,
        // and the refused connection leaves the banner up and the window open; Esc then closes.
        const QString storedDatabase =
            QString::fromStdString(Tfparvelo::StoredBrontel().Params.Value("Database"));
        if (QFile::exists(storedDatabase))
            QSKIP("this machine has a database at the stored location");
        std::unique_ptr<Tfparvelo> window(startWindow());
        int closes = 0;
        countCloses(window.get(), closes);
        BoxWatch person;
        bool bannerAfterError = false;
        bool openAfterError = false;
        const int code = runProgram([&] {
            QVERIFY(!window->SpeedButton3->isEnabled());
            QCOMPARE(QApplication::focusWidget(), window->EFecIni);
            press(Qt::Key_F2);
            bannerAfterError = window->Panel5->isVisible() && window->Panel5->text() == runBanner;
            openAfterError = window->isVisible() && closes == 0;
            press(Qt::Key_Escape);
        });
        QCOMPARE(code, 0);
        QCOMPARE(person.seen().size(), 1);
        const BoxSeen& box = person.seen().first();
        QCOMPARE(box.title, QStringLiteral("Parvelo"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY2(box.text.contains(storedDatabase), qPrintable(box.text));
        QVERIFY(bannerAfterError);
        QVERIFY(openAfterError);
        QCOMPARE(closes, 1);
    }

    void f2WithARunThatPosts()
    {
        // The run closes the window at its end: the close handler runs once (the F2 is not
        // taken as Esc as well), the key still reaches the focused control, and the program
        // ends with 0.
        FixtureDb database(Engine::Embedded, Procedure::Posting);
        std::unique_ptr<Tfparvelo> window(startWindow());
        int closes = 0;
        countCloses(window.get(), closes);
        window->Brontel.Params.SetValue("Database", database.location());
        window->Pref->setText(QStringLiteral("AB"));
        KeyProbe probe(window->EFecIni, Qt::Key_F2);
        BoxWatch person;
        const int code = runProgram([&] { press(Qt::Key_F2); });
        QCOMPARE(code, 0);
        QCOMPARE(closes, 1);
        QCOMPARE(probe.presses(), 1);
        QCOMPARE(person.seen().size(), 0); // rows came back: nothing to report
        QVERIFY(!window->CRepArticulos.Active());
        window.reset(); // the program's end closes the connection
        QCOMPARE(database.journal(), fixture::abDocuments);
    }

    void f2WithARunThatFails()
    {
        // The error box each time, the banner up, the window open, the key kept from the
        // control; a second F2 runs again; Esc closes.
        FixtureDb database(Engine::Embedded, Procedure::Raising);
        std::unique_ptr<Tfparvelo> window(startWindow());
        int closes = 0;
        countCloses(window.get(), closes);
        window->Brontel.Params.SetValue("Database", database.location());
        KeyProbe probe(window->EFecIni, Qt::Key_F2);
        BoxWatch person;
        QList<bool> bannerUp;
        const int code = runProgram([&] {
            press(Qt::Key_F2);
            bannerUp.append(window->Panel5->isVisible());
            press(Qt::Key_F2);
            bannerUp.append(window->Panel5->isVisible());
            QCOMPARE(closes, 0);
            press(Qt::Key_Escape);
        });
        QCOMPARE(code, 0);
        QCOMPARE(person.seen().size(), 2);
        for (const BoxSeen& box : person.seen()) {
            QCOMPARE(box.icon, QMessageBox::Critical);
            QVERIFY2(box.text.contains(QString::fromLatin1(fixture::failureText)),
                     qPrintable(box.text));
        }
        QCOMPARE(bannerUp, (QList<bool>{true, true}));
        QCOMPARE(probe.presses(), 0);
        QCOMPARE(closes, 1);
    }
};

PARVELO_TEST_MAIN(TestKeys)

#include "tst_keys.moc"
