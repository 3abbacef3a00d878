#include "form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>

namespace platform {

Form::Form(QWidget* parent) : QWidget(parent)
{
    // Key preview: the form looks at every key press of the application and keeps those meant
    // for one of its own controls.
    qApp->installEventFilter(this);
}

void Form::DoCreate()
{
    emit OnCreate();
}

bool Form::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWidgetType() && widget->window() == this) {
            const auto* keyEvent = static_cast<QKeyEvent*>(event);
            std::uint16_t key = virtualKey(keyEvent->key());
            ShiftState shift;
            shift.shift = keyEvent->modifiers().testFlag(Qt::ShiftModifier);
            shift.alt = keyEvent->modifiers().testFlag(Qt::AltModifier);
            shift.ctrl = keyEvent->modifiers().testFlag(Qt::ControlModifier);
            emit OnKeyDown(key, shift);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Form::closeEvent(QCloseEvent* event)
{
    CloseAction action = CloseAction::caHide;
    emit OnClose(action);
    if (action == CloseAction::caNone) {
        event->ignore();
        return;
    }
    // Closing the main window ends the application once the current handler has returned:
    // the quit request waits in the queue, and the window stays as it is until then.
    event->ignore();
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

std::uint16_t virtualKey(int qtKey)
{
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<std::uint16_t>(0x70 + (qtKey - Qt::Key_F1));
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<std::uint16_t>(qtKey);
    switch (qtKey) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Delete: return 0x2E;
    default: return 0;
    }
}

} // namespace platform
