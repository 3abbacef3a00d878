#include "datetimepicker.h"

#include <QLocale>

namespace platform {

DateTimePicker::DateTimePicker(QWidget* parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
}

bool DateTimePicker::focusNextPrevChild(bool next)
{
    // QDateTimeEdit moves between the sections of the date on Tab; here Tab leaves the control.
    return QWidget::focusNextPrevChild(next);
}

} // namespace platform
