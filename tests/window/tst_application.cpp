// The application object: the error box and its full stop, the system's message box, an error
// in a window's creation handler or in any handler, the main window, how closing it ends the
// message loop, and the signals that end the program.
#include "allocationlimit.h"
#include "boxwatch.h"

#include "platform/application.h"
#include "platform/edit.h"
#include "platform/exception.h"
#include "platform/speedbutton.h"
#include "support/testmain.h"

#include <QLineEdit>
#include <QMap>
#include <QTest>

#include <csignal>
#include <stdexcept>
#include <unistd.h>

namespace {

// A window of the tests' own, with a field that raises OnExit, a second field, and a speed
// button; the handler of one of its events fails when asked to, after counting its run.
class TestForm : public platform::Form {
    Q_OBJECT
public:
    enum Event { None, Click, Key, Exit, Close };
    static inline bool failInCreate = false;

    TestForm()
    {
        setObjectName(QStringLiteral("TestForm"));
        setKeyPreview(true);
        field = new platform::Edit(this);
        field->setObjectName(QStringLiteral("field"));
        other = new QLineEdit(this);
        other->move(0, 30);
        button = new platform::SpeedButton(this);
        button->setText(QStringLiteral("Falla"));
        button->move(0, 60);
        connect(this, &Form::OnCreate, this, &TestForm::FormCreate);
        connect(this, &Form::OnKeyDown, this,
                [this](std::uint16_t&, platform::ShiftState) { handle(Key); });
        connect(field, &platform::Edit::OnExit, this, [this] { handle(Exit); });
        connect(button, &platform::SpeedButton::OnClick, this, [this] { handle(Click); });
        connect(this, &Form::OnClose, this, [this](platform::CloseAction& Action) {
            ++closes;
            visibleAtClose = isVisible();
            handle(Close);
            Action = action;
        });
        resize(200, 100);
    }

    void FormCreate()
    {
        created = true;
        field->setText(QStringLiteral("antes"));
        visibleInCreate = isVisible();
        if (failInCreate)
            throw platform::Exception("Error al crear la ventana");
        field->setText(QStringLiteral("despu\u00e9s"));
    }

    void handle(Event event)
    {
        ++handled[event];
        if (event == failing)
            throw std::runtime_error("Fall\xF3 el manejador"); // Windows-1252, as every text
    }

    platform::Edit* field;
    QLineEdit* other;
    platform::SpeedButton* button;
    Event failing = None;
    QMap<Event, int> handled;
    bool created = false;
    bool visibleInCreate = true;
    int closes = 0;
    bool visibleAtClose = false;
    platform::CloseAction action = platform::CloseAction::caFree;
};

// Runs the message loop with a step queued first; returns the loop's exit code, or -7 when it
// was still running after the given time.
int runLoop(const std::function<void()>& step, int milliseconds = 2000)
{
    QTimer::singleShot(0, qApp, step);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-7); });
    guard.start(milliseconds);
    return QCoreApplication::exec();
}

} // namespace

class TestApplication : public QObject {
    Q_OBJECT

private slots:
    void title()
    {
        QCOMPARE(platform::application()->Title(), std::string("Parvelo"));
        // The window titles are not given the application's name a second time.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    }

    void errorBoxFullStop_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("shown");
        QTest::newRow("empty") << QByteArray("") << QByteArray("");
        QTest::newRow("letter") << QByteArray("Error") << QByteArray("Error.");
        QTest::newRow("digit") << QByteArray("Error 335544344") << QByteArray("Error 335544344.");
        QTest::newRow("full stop") << QByteArray("Error.") << QByteArray("Error.");
        QTest::newRow("slash, just above") << QByteArray("C:/") << QByteArray("C:/.");
        QTest::newRow("hyphen, just below") << QByteArray("a-") << QByteArray("a-");
        QTest::newRow("comma") << QByteArray("a,") << QByteArray("a,");
        QTest::newRow("blank") << QByteArray("Error ") << QByteArray("Error ");
        QTest::newRow("line end") << QByteArray("Error\n") << QByteArray("Error\n");
        QTest::newRow("exclamation") << QByteArray("Error!") << QByteArray("Error!");
        QTest::newRow("closing parenthesis") << QByteArray("(x)") << QByteArray("(x)");
        QTest::newRow("colon") << QByteArray("Error:") << QByteArray("Error:.");
        QTest::newRow("question mark") << QByteArray("Error?") << QByteArray("Error?.");
        QTest::newRow("quote") << QByteArray("'x'") << QByteArray("'x'");
        QTest::newRow("Windows-1252 letter, above 127") << QByteArray("Compa\xF1\xED" "a")
                                                       << QByteArray("Compa\xF1\xED" "a.");
        QTest::newRow("byte 0x80") << QByteArray("x\x80") << QByteArray("x\x80.");
    }

    void errorBoxFullStop()
    {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, shown);
        QCOMPARE(QByteArray::fromStdString(platform::ErrorBoxText(message.toStdString())), shown);
    }

    void errorBox()
    {
        BoxWatch person;
        platform::ShowException("I/O error during \"open\" <b>brontel.fdb</b>");
        QCOMPARE(person.seen().size(), 1);
        const BoxSeen& box = person.seen().first();
        QCOMPARE(box.title, QStringLiteral("Parvelo"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.text, QStringLiteral("I/O error during \"open\" <b>brontel.fdb</b>."));
        QCOMPARE(box.format, Qt::PlainText); // shown as it is, never as markup
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
        QCOMPARE(box.modality, Qt::ApplicationModal);
    }

    void errorBoxShowsWindows1252()
    {
        BoxWatch person;
        platform::ShowException("No se encontr\xF3 la compa\xF1\xED" "a");
        QCOMPARE(person.seen().size(), 1);
        QCOMPARE(person.seen().first().text, QStringLiteral("No se encontró la compañía."));
    }

    void messageBox_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Enter") << int(BoxWatch::Return);
        QTest::newRow("Esc") << int(BoxWatch::Escape);
        QTest::newRow("close box") << int(BoxWatch::CloseBox);
    }

    void messageBox()
    {
        QFETCH(int, answer);
        BoxWatch person(static_cast<BoxWatch::Answer>(answer));
        bool answeredBeforeReturn = false;
        person.whileOpen = [&](QMessageBox*) { answeredBeforeReturn = true; };
        platform::ShowMessage("No se pudo contabilizar las facturas.");
        QVERIFY(answeredBeforeReturn); // the caller waited for the person
        QCOMPARE(person.seen().size(), 1);
        const BoxSeen& box = person.seen().first();
        QCOMPARE(box.title, QStringLiteral("Parvelo"));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.text, QStringLiteral("No se pudo contabilizar las facturas."));
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
        QVERIFY(box.okIsDefaultAndEscape);
        QCOMPARE(box.modality, Qt::ApplicationModal);
        // Centred on the screen.
        QVERIFY2(qAbs(box.frame.center().x() - box.screen.center().x()) <= 1,
                 qPrintable(QStringLiteral("%1 %2").arg(box.frame.center().x()).arg(box.screen.center().x())));
        QVERIFY(qAbs(box.frame.center().y() - box.screen.center().y()) <= 1);
    }

    void messageBoxWrapsLongText()
    {
        BoxWatch person;
        QByteArray text;
        for (int i = 0; i < 40; ++i)
            text += "palabra ";
        text += "fin";
        platform::ShowMessage(text.toStdString());
        QCOMPARE(person.seen().size(), 1);
        const BoxSeen& box = person.seen().first();
        QCOMPARE(box.text, QString::fromLatin1(text));
        QVERIFY(box.wraps);
        QVERIFY2(box.label.width() <= box.screen.width() / 2,
                 qPrintable(QString::number(box.label.width())));
        QVERIFY(box.label.height() >= 2 * box.lineHeight); // more than one line
    }

    void messageBoxOverTheWindow()
    {
        // The box opens centred on the screen even with the window elsewhere, and the window
        // takes no input meanwhile (the box is modal for the whole application).
        TestForm form;
        form.move(0, 0);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        BoxWatch person;
        platform::ShowMessage("Mensaje");
        QCOMPARE(person.seen().size(), 1);
        const BoxSeen& box = person.seen().first();
        QCOMPARE(box.otherVisibleWindows, QStringList{QStringLiteral("TestForm")});
        QCOMPARE(box.modality, Qt::ApplicationModal);
        QVERIFY(qAbs(box.frame.center().x() - box.screen.center().x()) <= 1);
    }

    void firstWindowIsTheMainWindow()
    {
        TestForm* first = nullptr;
        TestForm* second = nullptr;
        platform::application()->CreateForm(first);
        platform::application()->CreateForm(second);
        QCOMPARE(platform::application()->MainForm(), first);
        QVERIFY(first->created && second->created);
        delete first;
        delete second;
        QCOMPARE(platform::application()->MainForm(), nullptr);
    }

    void errorInCreationHandler()
    {
        // The box shows before the window; the rest of the handler is skipped; the window is
        // then shown and works.
        TestForm::failInCreate = true;
        BoxWatch person;
        TestForm* form = nullptr;
        platform::application()->CreateForm(form);
        TestForm::failInCreate = false;
        QVERIFY(form);
        QVERIFY(form->created);
        QVERIFY(!form->visibleInCreate);
        QCOMPARE(person.seen().size(), 1);
        const BoxSeen& box = person.seen().first();
        QCOMPARE(box.title, QStringLiteral("Parvelo"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.text, QStringLiteral("Error al crear la ventana."));
        QVERIFY(box.otherVisibleWindows.isEmpty()); // no window of the program was showing
        QCOMPARE(form->field->text(), QStringLiteral("antes"));

        QCOMPARE(platform::application()->MainForm(), form);
        bool typed = false;
        QTimer::singleShot(0, form, [&] {
            QTest::keyClicks(form->field, QStringLiteral("-ok"));
            typed = form->field->text() == QStringLiteral("antes-ok");
            form->close();
        });
        QCOMPARE(platform::application()->Run(), 0);
        QVERIFY(typed);
        QCOMPARE(form->closes, 1);
        delete form;
    }

    void runShowsTheMainWindow()
    {
        TestForm* form = nullptr;
        platform::application()->CreateForm(form);
        bool shown = false;
        QTimer::singleShot(0, form, [&] {
            shown = form->isVisible();
            form->close();
        });
        QCOMPARE(platform::application()->Run(), 0);
        QVERIFY(shown);
        QCOMPARE(form->closes, 1);
        delete form;
    }

    void errorInAHandler_data()
    {
        QTest::addColumn<int>("event");
        QTest::newRow("click on a speed button") << int(TestForm::Click);
        QTest::newRow("key previewed by the window") << int(TestForm::Key);
        QTest::newRow("leaving an edit") << int(TestForm::Exit);
        QTest::newRow("close") << int(TestForm::Close);
    }

    void errorInAHandler()
    {
        // The error box shows the error each time, where the event was raised, so that nothing
        // of the framework's own work is skipped on the way (this test runs with the
        // sanitizer's leak check); the window goes on.
        QFETCH(int, event);
        TestForm form;
        form.failing = TestForm::Event(event);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        BoxWatch person;
        for (int attempt = 0; attempt < 2; ++attempt) {
            QVERIFY(QTest::qWaitForWindowActive(&form)); // again after the box
            switch (form.failing) {
            case TestForm::Click: QTest::mouseClick(form.button, Qt::LeftButton); break;
            case TestForm::Key: QTest::keyClick(form.field, Qt::Key_X); break;
            case TestForm::Exit:
                form.field->setFocus();
                QTest::keyClick(form.field, Qt::Key_Tab);
                break;
            default: form.close(); break;
            }
        }
        QCOMPARE(form.handled.value(form.failing), 2);
        QCOMPARE(person.seen().size(), 2);
        for (const BoxSeen& box : person.seen()) {
            QCOMPARE(box.title, QStringLiteral("Parvelo"));
            QCOMPARE(box.icon, QMessageBox::Critical);
            QCOMPARE(box.text, QStringLiteral("Falló el manejador."));
        }
        // A key whose preview failed goes no further; a failed close keeps the window open.
        QCOMPARE(form.field->text(), QString());
        QVERIFY(!form.Closing());
        form.failing = TestForm::None;
        QTest::keyClicks(form.other, QStringLiteral("abc"));
        QCOMPARE(form.other->text(), QStringLiteral("abc"));
        QTest::mouseClick(form.button, Qt::LeftButton);
        QCOMPARE(person.seen().size(), 2);
    }

    void errorBoxWhenMemoryRunsOut()
    {
        // The message cannot be converted: the box shows its beginning as it stands, and
        // showing it raises nothing.
        const std::string message = "Sin memoria: " + std::string(4 << 20, 'x');
        BoxWatch person;
        {
            const AllocationLimit limit(1 << 20);
            platform::ShowException(message);
        }
        QCOMPARE(person.seen().size(), 1);
        QCOMPARE(person.seen().first().title, QStringLiteral("Parvelo"));
        QCOMPARE(person.seen().first().icon, QMessageBox::Critical);
        QCOMPARE(person.seen().first().text, QString::fromLatin1(message.substr(0, 1024)));
    }

    void closeEndsTheLoopOnceTheHandlerHasReturned()
    {
        TestForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        bool handlerFinished = false;
        bool visibleAfterClose = false;
        const int code = runLoop([&] {
            form.close();
            visibleAfterClose = form.isVisible();
            handlerFinished = true;
        });
        QCOMPARE(code, 0);
        QVERIFY(handlerFinished);
        QCOMPARE(form.closes, 1);
        QVERIFY(form.visibleAtClose);
        QVERIFY(visibleAfterClose); // neither hidden nor freed by the close itself
    }

    void closeFromOutside()
    {
        // The close box, Alt+F4 and the system menu reach the window as a close event.
        TestForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        const int code = runLoop([&] {
            QCloseEvent request;
            QApplication::sendEvent(&form, &request);
        });
        QCOMPARE(code, 0);
        QCOMPARE(form.closes, 1);
    }

    void closingWindowTakesNoInput()
    {
        // Once a close is granted, nothing more reaches the window: no key, no click, no second
        // close request, whether it comes in the same handler or waits in the queue.
        TestForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.field->setFocus();
        const int code = runLoop([&] {
            form.close();
            QTest::keyClicks(form.field, QStringLiteral("abc"));
            QTest::mouseClick(form.button, Qt::LeftButton);
            form.close();
            QCoreApplication::postEvent(form.field, new QKeyEvent(QEvent::KeyPress, Qt::Key_D,
                                                                  Qt::NoModifier, "d"));
        });
        QCOMPARE(code, 0);
        QVERIFY(form.Closing());
        QCOMPARE(form.closes, 1);
        QCOMPARE(form.field->text(), QString());
        QCOMPARE(form.handled.value(TestForm::Key), 0);
        QCOMPARE(form.handled.value(TestForm::Click), 0);
    }

    void endSignalClosesTheMainWindow_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("boxOpen");
        QTest::newRow("SIGTERM") << SIGTERM << false;
        QTest::newRow("SIGINT") << SIGINT << false;
        QTest::newRow("SIGHUP") << SIGHUP << false;
        QTest::newRow("SIGTERM while a box is open") << SIGTERM << true;
    }

    void endSignalClosesTheMainWindow()
    {
        // As a close request: the close handler runs and the loop ends with 0; a box that is
        // open meanwhile is closed without anyone answering it.
        QFETCH(int, signal);
        QFETCH(bool, boxOpen);
        TestForm* form = nullptr;
        platform::application()->CreateForm(form);
        form->show();
        bool boxReturned = false;
        const int code = runLoop([&] {
            if (!boxOpen) {
                ::kill(::getpid(), signal);
                return;
            }
            QTimer::singleShot(100, [signal] { ::kill(::getpid(), signal); });
            platform::ShowMessage("Nadie contesta");
            boxReturned = true;
        });
        QCOMPARE(code, 0);
        QCOMPARE(form->closes, 1);
        QCOMPARE(boxReturned, boxOpen);
        delete form;
    }

    void refusedCloseKeepsTheLoop()
    {
        TestForm form;
        form.action = platform::CloseAction::caNone;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(runLoop([&] { form.close(); }, 300), -7);
        QCOMPARE(form.closes, 1);
        QVERIFY(form.isVisible());
    }
};

PARVELO_TEST_MAIN(TestApplication)

#include "tst_application.moc"
