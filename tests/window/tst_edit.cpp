// The exit event of the one-line text field: which focus changes raise it and which do not.
#include "platform/edit.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// Presses a key in the modal dialog or popup that opens next, once it is active, as a person
// would; tells whether the field still had the focus while it was open.
void answerNextModal(QWidget* field, bool& fieldHadFocus, Qt::Key key = Qt::Key_Return)
{
    auto* timer = new QTimer(field);
    QObject::connect(timer, &QTimer::timeout, [=, &fieldHadFocus] {
        QWidget* box = QApplication::activePopupWidget();
        if (!box && QApplication::activeModalWidget() == QApplication::activeWindow())
            box = QApplication::activeModalWidget();
        if (!box)
            return;
        timer->deleteLater();
        fieldHadFocus = field->hasFocus();
        QTest::keyClick(box, key);
    });
    timer->start(10);
}

} // namespace

class TestEdit : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void exitRaisedOnlyWhenAnotherControlTakesTheFocus_data();
    void exitRaisedOnlyWhenAnotherControlTakesTheFocus();
    void handlerDecidesWhereTheFocusEnds_data();
    void handlerDecidesWhereTheFocusEnds();

private:
    void act(const QString& action);

    // One window: the field, the next and the last control in tab order, a combo box and a tool
    // button that takes no focus (a speed button). A second window stands for any other window.
    QWidget* window = nullptr;
    platform::Edit* field = nullptr;
    QLineEdit* next = nullptr;
    QComboBox* combo = nullptr;
    QLineEdit* last = nullptr;
    QToolButton* speedButton = nullptr;
    QWidget* otherWindow = nullptr;
    QLineEdit* otherWindowField = nullptr;
};

void TestEdit::init()
{
    window = new QWidget;
    auto* layout = new QVBoxLayout(window);
    last = new QLineEdit(window);
    field = new platform::Edit(window);
    next = new QLineEdit(window);
    combo = new QComboBox(window);
    combo->addItems({"uno", "dos"});
    speedButton = new QToolButton(window);
    speedButton->setFocusPolicy(Qt::NoFocus);
    speedButton->setText("F2: Ejecutar");
    for (QWidget* w : {static_cast<QWidget*>(last), static_cast<QWidget*>(field),
                       static_cast<QWidget*>(next), static_cast<QWidget*>(combo),
                       static_cast<QWidget*>(speedButton)})
        layout->addWidget(w);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    field->setFocus();
    QVERIFY(field->hasFocus());

    otherWindow = new QWidget;
    otherWindowField = new QLineEdit(otherWindow);
}

void TestEdit::cleanup()
{
    delete otherWindow;
    delete window;
}

void TestEdit::act(const QString& action)
{
    if (action == "Tab")
        QTest::keyClick(field, Qt::Key_Tab);
    else if (action == "Shift+Tab")
        QTest::keyClick(field, Qt::Key_Backtab, Qt::ShiftModifier);
    else if (action == "click on an edit")
        QTest::mouseClick(next, Qt::LeftButton);
    else if (action == "click on a combo box")
        QTest::mouseClick(combo, Qt::LeftButton);
    else if (action == "move by code")
        next->setFocus();
    else if (action == "click on a speed button")
        QTest::mouseClick(speedButton, Qt::LeftButton);
    else if (action == "F2")
        QTest::keyClick(field, Qt::Key_F2);
    else if (action == "Esc")
        QTest::keyClick(field, Qt::Key_Escape);
    else if (action == "window switch") {
        otherWindow->show();
        otherWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(otherWindow));
        QVERIFY(!field->hasFocus());
        otherWindow->hide();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    } else if (action == "move by code to another window") {
        otherWindow->show();
        otherWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(otherWindow));
        otherWindowField->setFocus();
        QVERIFY(otherWindowField->hasFocus());
        otherWindow->hide();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    } else if (action == "context menu") {
        // A menu leaves the focus widget as it is and only tells the field that a popup opened.
        QMenu menu;
        menu.addAction("Copiar");
        bool fieldHadFocus = false;
        answerNextModal(field, fieldHadFocus, Qt::Key_Escape);
        menu.exec(field->mapToGlobal(QPoint(0, 0)));
        QVERIFY(fieldHadFocus);
    } else if (action == "popup with a field") {
        // A popup that holds a control of its own takes the focus while it is open.
        QWidget popup(window, Qt::Popup);
        auto* popupField = new QLineEdit(&popup);
        popupField->setFocus();
        bool fieldHadFocus = true;
        answerNextModal(field, fieldHadFocus, Qt::Key_Escape);
        popup.show();
        QTRY_VERIFY(popup.isHidden());
        window->activateWindow();
        QVERIFY(!fieldHadFocus);
    } else if (action == "message box") {
        bool fieldHadFocus = true;
        answerNextModal(field, fieldHadFocus);
        QMessageBox::information(window, "Parvelo", "Hola");
        // The window system gives the activation back to the window; the offscreen platform
        // leaves that to the program.
        window->activateWindow();
        QVERIFY(!fieldHadFocus);
    } else {
        QFAIL(qPrintable("unknown action " + action));
    }
}

void TestEdit::exitRaisedOnlyWhenAnotherControlTakesTheFocus_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("exits");
    QTest::addColumn<bool>("focusStays");

    QTest::newRow("Tab") << "Tab" << 1 << false;
    QTest::newRow("Shift+Tab") << "Shift+Tab" << 1 << false;
    QTest::newRow("click on an edit") << "click on an edit" << 1 << false;
    QTest::newRow("click on a combo box") << "click on a combo box" << 1 << false;
    QTest::newRow("move by code") << "move by code" << 1 << false;
    QTest::newRow("click on a speed button") << "click on a speed button" << 0 << true;
    QTest::newRow("F2") << "F2" << 0 << true;
    QTest::newRow("Esc") << "Esc" << 0 << true;
    QTest::newRow("window switch") << "window switch" << 0 << true;
    QTest::newRow("move by code to another window") << "move by code to another window" << 0
                                                    << true;
    QTest::newRow("context menu") << "context menu" << 0 << true;
    QTest::newRow("popup with a field") << "popup with a field" << 0 << true;
    QTest::newRow("message box") << "message box" << 0 << true;
}

void TestEdit::exitRaisedOnlyWhenAnotherControlTakesTheFocus()
{
    QFETCH(QString, action);
    QFETCH(int, exits);
    QFETCH(bool, focusStays);

    QSignalSpy spy(field, &platform::Edit::OnExit);
    act(action);
    // The focus comes back to the field once its window is active again.
    if (focusStays)
        QTRY_VERIFY(field->hasFocus());
    else
        QVERIFY(!field->hasFocus());
    QCOMPARE(spy.count(), exits);
}

void TestEdit::handlerDecidesWhereTheFocusEnds_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("forward");

    QTest::newRow("Tab") << "Tab" << true;
    QTest::newRow("Shift+Tab") << "Shift+Tab" << false;
    QTest::newRow("click on an edit") << "click on an edit" << true;
    QTest::newRow("move by code") << "move by code" << true;
}

void TestEdit::handlerDecidesWhereTheFocusEnds()
{
    QFETCH(QString, action);
    QFETCH(bool, forward);

    // The handler runs once the control the field was left for holds the focus; its own move
    // is the last one.
    QLineEdit* leftFor = forward ? next : last;
    bool destinationHadFocus = false;
    connect(field, &platform::Edit::OnExit, this, [&] {
        destinationHadFocus = leftFor->hasFocus();
        combo->setFocus();
    });
    act(action);
    QVERIFY(destinationHadFocus);
    QTest::qWait(20);
    QVERIFY(combo->hasFocus());
}

QTEST_MAIN(TestEdit)
#include "tst_edit.moc"
