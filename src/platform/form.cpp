#include "form.h"

#include "application.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace platform {

Form::Form(QWidget* parent) : QWidget(parent)
{
}

void Form::DoCreate()
{
    RaiseEvent([this] { emit OnCreate(); });
}

bool Form::PreviewKey(const QKeyEvent& event)
{
    if (!keyPreview_)
        return true;
    std::uint16_t key = virtualKey(event.key());
    ShiftState shift;
    shift.shift = event.modifiers().testFlag(Qt::ShiftModifier);
    shift.alt = event.modifiers().testFlag(Qt::AltModifier);
    shift.ctrl = event.modifiers().testFlag(Qt::ControlModifier);
    return RaiseEvent([&] { emit OnKeyDown(key, shift); });
}

QPoint Form::DesktopCenter(const QSize& frame, const QRect& desktop, const QPoint& primary)
{
    return primary + QPoint(std::max(0, (desktop.width() - frame.width()) / 2),
                            std::max(0, (desktop.height() - frame.height()) / 2));
}

void Form::setVisible(bool visible)
{
    if (visible && !placed_ && isWindow()) {
        placed_ = true;
        const QScreen* primary = QGuiApplication::primaryScreen();
        if (position_ == poDesktopCenter && primary) {
            // The frame as far as the platform knows it before the window is first shown (under
            // X11 a window manager adds its frame only afterwards).
            winId();
            const QSize frame = size().grownBy(windowHandle()->frameMargins());
            move(DesktopCenter(frame, primary->virtualGeometry(), primary->geometry().topLeft()));
        }
    }
    QWidget::setVisible(visible);
}

void Form::closeEvent(QCloseEvent* event)
{
    // The window stays as it is: either the close was refused, or the application ends once the
    // current handler has returned (the request to end waits in the queue behind it). The loop
    // is told to end as it is: quit() would first ask every window to close again.
    event->ignore();
    if (closing_)
        return;
    CloseAction action = CloseAction::caHide;
    if (!RaiseEvent([&] { emit OnClose(action); }) || action == CloseAction::caNone)
        return;
    closing_ = true;
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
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
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    default: return 0;
    }
}

} // namespace platform
