#pragma once

#include <QLineEdit>

namespace platform {

// A one-line text field that raises OnExit when another control of the same window takes the
// focus from it: Tab, Shift+Tab, a click on a control that takes the focus, or a move made by
// code. The focus going nowhere (the window losing its activation) or to another window (a popup,
// a message box, another top-level window) is no exit, and neither is its coming back.
//
// OnExit runs once the other control holds the focus, so a handler that moves the focus on
// decides where it ends. An error that escapes the handler is shown in the error box there.
class Edit : public QLineEdit {
    Q_OBJECT
public:
    explicit Edit(QWidget* parent = nullptr);

signals:
    void OnExit();

private:
    void focusMoved(QWidget* from, QWidget* to);
};

} // namespace platform
