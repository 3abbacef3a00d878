#include "edit.h"

#include "application.h"

#include <QApplication>

namespace platform {

Edit::Edit(QWidget* parent) : QLineEdit(parent)
{
    // Where the focus goes decides, not why it moved: an exit is a move to another control of
    // the same window, whatever its reason, and the focus coming back to this field after a
    // window switch or a message box is no move away from it.
    connect(qApp, &QApplication::focusChanged, this, &Edit::focusMoved);
}

void Edit::focusMoved(QWidget* from, QWidget* to)
{
    if (from == this && to && to->window() == window())
        RaiseEvent([this] { emit OnExit(); });
}

} // namespace platform
