#pragma once

#include "form.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace platform {

// The application object: the title, the main window and the message loop.
//  - An error (C++ exception) that escapes an event handler is caught where the platform raises
//    the event (RaiseEvent) and shown in the error box; the loop goes on. One that escapes
//    anything else the loop runs is caught where the event is dispatched (notify).
//  - Key preview: a key press on its way to a control is first handed to that control's window
//    (Form::PreviewKey); after an error there the key goes no further.
//  - Closing the main window ends the loop (Form::closeEvent); Run then returns 0. From then on
//    no input reaches that window.
//  - SIGTERM, SIGINT and SIGHUP, at any time, are a request to close the main window.
//  - The command line is not read: Qt's own options (-style, -reverse, -platform, ...) have no
//    effect either.
//  - The application owns every window it created and destroys them with itself.
class Application : public QApplication {
    Q_OBJECT
public:
    // argv[0] is the program's name; the other arguments are ignored. The end signals are blocked
    // in the calling thread before Qt starts any thread, so that every thread the process has
    // blocks them too: build the application object first thing in main.
    Application(int& argc, char** argv);
    ~Application() override;

    void Initialize();

    // The caption of every message box of the program. It is not appended to window titles.
    void SetTitle(const std::string& title);
    const std::string& Title() const { return title_; }

    // Builds a window of class T into ref: every control with its stored settings, then its
    // OnCreate handler (an error there is shown in the error box and start-up goes on). The
    // first window created becomes the main window. An error while the window is built lets
    // ref empty and propagates (see Program).
    template <class T>
    void CreateForm(T*& ref)
    {
        ref = nullptr;
        ref = new T();
        adoptForm(ref);
    }

    Form* MainForm() const { return mainForm_; }

    // Shows the main window and runs the message loop until the main window is closed; returns
    // the program's exit code, 0. When an end signal came during start-up, the main window is
    // closed at once instead of shown.
    int Run();

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void adoptForm(Form* form);
    // Reads the end signals that have arrived and turns them into a close request of the main
    // window (before it exists: as soon as Run has it).
    void readEndSignals();

    std::string title_;
    QPointer<Form> mainForm_;
    QList<QPointer<Form>> forms_;
    int endSignals_ = -1; // the signals' descriptor (signalfd)
    std::unique_ptr<QSocketNotifier> endSignalsReady_;
    bool endRequested_ = false;
};

// The application object, or nullptr before it exists.
Application* application();

// Runs a program body: makes the application object, runs the body with it and returns the exit
// code, 0. An error that escapes the body (Initialize, building a window outside its OnCreate)
// is shown in a last-resort box titled "Application Error" (which never raises, as the error
// box), and the exit code is 1.
int Program(int& argc, char** argv, const std::function<void(Application&)>& body);

// Shows the error being handled in the error box; call only inside a catch block. Never raises.
void HandleException() noexcept;

// Raises an event of a window or a control: raise emits the signal, which runs the handlers
// bound to it. An error that escapes a handler ends it there and is shown in the error box at
// once, so that it never travels through the framework's code; the result is then false.
template <class Raise>
bool RaiseEvent(Raise&& raise) noexcept
{
    try {
        raise();
        return true;
    } catch (...) {
        HandleException();
        return false;
    }
}

// The system's message box: modal (the program's other windows take no input), the application
// title as caption, no icon, the text wrapped at word boundaries to at most half the screen's
// width, one "OK" button that is both default and escape, centred on the screen; returns when
// the user closes it.
void ShowMessage(const std::string& text);

// The error box: modal, the application title as caption, a stop icon, ErrorBoxText(message)
// and one OK button. It never raises: when the message cannot be converted for showing (memory
// has run out), the box shows its beginning with its bytes taken as Latin-1, which needs no
// converter; when no box can be shown, the message goes to the standard error.
void ShowException(const std::string& message) noexcept;

// The error box's text: the message with a full stop added when it is not empty and its last
// byte sorts above "." in byte order.
std::string ErrorBoxText(const std::string& message);

} // namespace platform
