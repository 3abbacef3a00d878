#include "datetimepicker.h"

#include "text.h"

#include <QEvent>

namespace platform {

DateTimePicker::DateTimePicker(QWidget* parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    showRegionalFormat();
}

void DateTimePicker::showRegionalFormat()
{
    // A new display format drops what it does not show; the time of day held must stay.
    const QDateTime held = dateTime();
    setDisplayFormat(ShortDateFormat());
    setDateTime(held);
}

void DateTimePicker::changeEvent(QEvent* event)
{
    // The application passes a change of the regional settings on to every widget, after the
    // settings themselves were read anew.
    if (event->type() == QEvent::LocaleChange)
        showRegionalFormat();
    QDateEdit::changeEvent(event);
}

bool DateTimePicker::focusNextPrevChild(bool next)
{
    // QDateTimeEdit moves between the sections of the date on Tab; here Tab leaves the control.
    return QWidget::focusNextPrevChild(next);
}

} // namespace platform
