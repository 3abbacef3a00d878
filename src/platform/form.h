#pragma once

#include <QWidget>
#include <cstdint>

class QKeyEvent;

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
// so that a window description can bind them to handlers by name. An error that escapes a
// handler is shown in the error box where the event is raised (RaiseEvent).
//  - OnCreate: once, after the window and all its controls are built, before it is first shown
//    (the application object raises it; see Application::CreateForm).
//  - OnKeyDown: with keyPreview on, every key press meant for the window or one of its controls,
//    before the focused control sees it; the key goes on to that control afterwards, unless the
//    handler let an error out (the application object delivers keys; see Application::notify).
//  - OnClose: every close request (close(), the close box, Alt+F4, the window manager); the
//    handler may change the close action, which starts as caHide. Any action but caNone ends the
//    application once the current handler has returned: the window stays as it is until then,
//    but it is closing: it takes no more input, and a further close request does nothing. An
//    error in the handler refuses the close.
//
// Two settings of the window description:
//  - position: poDesktopCenter centres the window on the area that all monitors span together
//    when it is first shown; poDesigned leaves it where the platform puts it.
//  - keyPreview: whether OnKeyDown sees the keys of the window's controls.
class Form : public QWidget {
    Q_OBJECT
    Q_PROPERTY(platform::Form::TPosition position READ position WRITE setPosition)
    Q_PROPERTY(bool keyPreview READ keyPreview WRITE setKeyPreview)
public:
    enum TPosition { poDesigned, poDesktopCenter };
    Q_ENUM(TPosition)

    explicit Form(QWidget* parent = nullptr);

    TPosition position() const { return position_; }
    void setPosition(TPosition position) { position_ = position; }
    bool keyPreview() const { return keyPreview_; }
    void setKeyPreview(bool on) { keyPreview_ = on; }

    // Raises OnCreate; called once by the application object.
    void DoCreate();

    // Raises OnKeyDown for a key press on its way to a control of this window (or the window
    // itself), when keyPreview is on. Returns whether the key goes on: false after an error in
    // the handler.
    bool PreviewKey(const QKeyEvent& event);

    // Whether a close request has been granted: the application is ending with this window.
    bool Closing() const { return closing_; }

    // The place of the window's frame when it is centred on the desktop: each coordinate
    // (desktop extent - frame extent) / 2, rounded toward zero and not below 0, measured from the
    // top-left corner of the primary monitor.
    static QPoint DesktopCenter(const QSize& frame, const QRect& desktop, const QPoint& primary);

signals:
    void OnCreate();
    void OnKeyDown(std::uint16_t& Key, platform::ShiftState Shift);
    void OnClose(platform::CloseAction& Action);

protected:
    void setVisible(bool visible) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TPosition position_ = poDesigned;
    bool keyPreview_ = false;
    bool placed_ = false;
    bool closing_ = false;
};

// The virtual-key code of a Qt key, or 0 for a key the system has no code for.
std::uint16_t virtualKey(int qtKey);

} // namespace platform
