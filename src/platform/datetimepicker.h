#pragma once

#include <QDateEdit>

namespace platform {

// A date picker: shows the date alone in the short date format of the regional settings (the
// same that DateToStr writes, followed on a change of the settings), drops down a month calendar, and keeps the time of day
// of the value it holds. Tab and Shift+Tab leave it for the next or previous control, as from
// any other control; the arrow keys move between the parts of the date.
class DateTimePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DateTimePicker(QWidget* parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* event) override;

private:
    void showRegionalFormat();
};

} // namespace platform
