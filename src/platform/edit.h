#pragma once

#include <QLineEdit>

namespace platform {

// A one-line text field that raises OnExit when another control of the same window takes the
// focus from it: Tab, Shift+Tab, or a click on a control that takes the focus. Switching to
// another application or opening a popup or a message box is no exit.
class Edit : public QLineEdit {
    Q_OBJECT
public:
    explicit Edit(QWidget* parent = nullptr);

signals:
    void OnExit();
};

} // namespace platform
