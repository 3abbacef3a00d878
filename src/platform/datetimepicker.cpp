#include "datetimepicker.h"

#include <QEvent>
#include <QLocale>

namespace platform {

DateTimePicker::DateTimePicker(QWidget* parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    useRegionalFormat();
}

bool DateTimePicker::focusNextPrevChild(bool next)
{
    // QDateTimeEdit moves between the sections of the date on Tab; here Tab leaves the control.
    return QWidget::focusNextPrevChild(next);
}

void DateTimePicker::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        useRegionalFormat();
    QDateEdit::changeEvent(event);
}

void DateTimePicker::useRegionalFormat()
{
    setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
}

} // namespace platform
