#pragma once

#include <QWidget>
#include <cstdint>

namespace platform {

// What the close handler may make of a close request.
enum class CloseAction { caNone, caHide, caFree, caMinimize };

// Windows virtual-key codes of the keys the system acts on.
constexpr std::uint16_t VK_ESCAPE = 0x1B;
constexpr std::uint16_t VK_F2 = 0x71;

// The modifier keys held with a key press.
struct ShiftState {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};

// The base of the system's windows: a top-level widget that raises the framework's form events,
// so that a window description can bind them to handlers by name.
//  - OnCreate: once, after the window and all its controls are built, before it is first shown
//    (the application object raises it; see Application::CreateForm).
//  - OnKeyDown: every key press meant for the window or one of its controls, before the focused
//    control sees it (key preview); the key goes on to that control afterwards.
//  - OnClose: every close request; the handler may change the close action, which starts as
//    caHide. Any action but caNone on the main window ends the application.
class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);

    // Raises OnCreate; called once by the application object.
    void DoCreate();

signals:
    void OnCreate();
    void OnKeyDown(std::uint16_t& Key, platform::ShiftState Shift);
    void OnClose(platform::CloseAction& Action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

// The virtual-key code of a Qt key, or 0 for a key the system has no code for.
std::uint16_t virtualKey(int qtKey);

} // namespace platform
