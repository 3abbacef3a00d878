#pragma once

// Driving the program as a person does: its message loop running with a step to take, key
// presses into the focused control, and key presses that wait in the queue while the program
// is busy.

#include "platform/application.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>

// Runs the program's message loop (Run) with a step queued for when the window is active; the
// step, or what it leaves in the queue, must close the window. A loop that is still running 30 s
// later returns -7 instead of hanging.
inline int runProgram(const std::function<void()>& step)
{
    QTimer::singleShot(0, qApp, [step] {
        if (!QTest::qWaitForWindowActive(platform::application()->MainForm()))
            qFatal("the main window did not become active");
        step();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-7); });
    guard.start(30000);
    return platform::application()->Run();
}

// A key press as a person makes it: into the focused control, once the window has the focus
// (after a box, it comes back to the window a moment later).
inline void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (!QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }))
        qFatal("no control has the focus");
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
}

// A key press that waits in the queue, as one made while the program is busy: when its turn
// comes, it reaches the control that has the focus then. Safe to call from any thread.
inline void queueKeyPress(Qt::Key key)
{
    QMetaObject::invokeMethod(
        qApp,
        [key] {
            if (QWidget* control = QApplication::focusWidget())
                QTest::keyClick(control, key);
        },
        Qt::QueuedConnection);
}
