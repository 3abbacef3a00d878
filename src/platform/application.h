#pragma once

#include "form.h"

#include <QApplication>
#include <string>

namespace platform {

// The application object: the title, the main window and the message loop. An error that
// escapes an event handler is caught where the event is dispatched and shown in the error box;
// the loop goes on.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    void Initialize();
    void SetTitle(const std::string& title);
    const std::string& Title() const { return title_; }

    // Builds a window of class T into ref: every control with its stored settings, then its
    // OnCreate handler (an error there is shown in the error box and start-up goes on). The
    // first window created becomes the main window.
    template <class T>
    void CreateForm(T*& ref)
    {
        ref = new T();
        adoptForm(ref);
    }

    // Shows the main window and runs the message loop until the main window is closed; returns
    // the program's exit code.
    int Run();

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void adoptForm(Form* form);

    std::string title_;
    Form* mainForm_ = nullptr;
};

// The application object, or nullptr before it exists.
Application* application();

// The system's message box: modal, the application title as caption, no icon, the text, and
// one "OK" button; returns when the user closes it.
void ShowMessage(const std::string& text);

// The error box: modal, the application title as caption, a stop icon, the message with a full
// stop added by the framework's rule, and one OK button.
void ShowException(const std::string& message);

} // namespace platform
