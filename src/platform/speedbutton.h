#pragma once

#include <QToolButton>

namespace platform {

// A speed button: a tool button that raises OnClick when it is clicked (a press and release of
// the mouse on it, or click() by code). An error that escapes the handler is shown in the error
// box there, not left to unwind through the button's own code.
class SpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit SpeedButton(QWidget* parent = nullptr);

signals:
    void OnClick();
};

} // namespace platform
