/*
 * Relays each click of the tool button as OnClick, emitted from inside RaiseEvent.
 */
#include "speedbutton.h"

#include "application.h"

namespace platform {

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent)
{
    // The handler runs inside RaiseEvent rather than straight from the signal, so an error it
    // raises is caught there.
    connect(this, &QAbstractButton::clicked, this,
            [this] { RaiseEvent([this] { emit OnClick(); }); });
}

} // namespace platform
