#pragma once

#include "form.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <functional>
#include <string>

namespace platform {

// The application object: the title, the main window and the message loop.
//  - An error (C++ exception) that escapes an event handler is caught where the event is
//    dispatched (notify) and shown in the error box; the loop goes on.
//  - Key preview: a key press on its way to a control is first handed to that control's window
//    (Form::PreviewKey); an error there is shown and the key goes no further.
//  - Closing the main window ends the loop (Form::closeEvent); Run then returns 0.
//  - The application owns every window it created and destroys them with itself.
class Application : public QApplication {
    Q_OBJECT
public:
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
    // the program's exit code, 0.
    int Run();

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void adoptForm(Form* form);

    std::string title_;
    QPointer<Form> mainForm_;
    QList<QPointer<Form>> forms_;
};

// The application object, or nullptr before it exists.
Application* application();

// Runs a program body: makes the application object, runs the body with it and returns the exit
// code, 0. An error that escapes the body (Initialize, building a window outside its OnCreate)
// is shown in a last-resort box titled "Application Error", and the exit code is 1.
int Program(int& argc, char** argv, const std::function<void(Application&)>& body);

// The system's message box: modal (the program's other windows take no input), the application
// title as caption, no icon, the text wrapped at word boundaries to at most half the screen's
// width, one "OK" button that is both default and escape, centred on the screen; returns when
// the user closes it.
void ShowMessage(const std::string& text);

// The error box: modal, the application title as caption, a stop icon, ErrorBoxText(message)
// and one OK button.
void ShowException(const std::string& message);

// The error box's text: the message with a full stop added when it is not empty and its last
// byte sorts above "." in byte order.
std::string ErrorBoxText(const std::string& message);

} // namespace platform
