// The program body's frame (platform::Program): an error that escapes start-up outside a creation
// handler ends in the last-resort box and exit code 1, the loop never starting; a start-up that
// goes well ends with exit code 0 once the main window is closed, and the application object
// destroys its windows at the end. Each case makes its own application object, so this test has
// a main of its own instead of a Qt Test class.
#include "boxwatch.h"

#include "platform/application.h"
#include "platform/exception.h"

#include <QLineEdit>

#include <cstdio>

namespace {

int passed = 0;
int failed = 0;

void check(bool ok, const char* what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
    ++(ok ? passed : failed);
}

// A window whose building fails after some of its controls exist.
class BrokenForm : public platform::Form {
public:
    BrokenForm()
    {
        new QLineEdit(this);
        throw platform::Exception("Error reading Tfparvelo: the window description is damaged");
    }
};

// A window that notes its own end.
class PlainForm : public platform::Form {
public:
    PlainForm() { connect(this, &Form::OnCreate, this, [this] { created = true; }); }
    ~PlainForm() override
    {
        if (destroyed)
            *destroyed = true;
    }
    bool created = false;
    bool* destroyed = nullptr;
};

void failingStartUp(int& argc, char** argv)
{
    BoxSeen seen;
    int boxes = 0;
    bool loopStarted = false;
    BrokenForm* window = nullptr;
    const int code = platform::Program(argc, argv, [&](platform::Application& Application) {
        // The person outlives the body: the box comes after the body has been left.
        auto* person = new BoxWatch;
        person->setParent(&Application);
        person->whileOpen = [&, person](QMessageBox*) {
            seen = person->seen().last();
            ++boxes;
        };
        Application.Initialize();
        Application.SetTitle("Parvelo");
        Application.CreateForm(window);
        loopStarted = true;
        Application.Run();
    });
    check(code == 1, "a start-up error ends the program with exit code 1");
    check(!loopStarted, "the message loop never starts");
    check(boxes == 1, "one box is shown");
    check(seen.title == QStringLiteral("Application Error"), "the box is titled \"Application Error\"");
    check(seen.text ==
              QStringLiteral("Error reading Tfparvelo: the window description is damaged."),
          "the box shows the error's message");
    check(seen.icon == QMessageBox::Critical, "the box has the stop icon");
    check(seen.buttons == QStringList{QStringLiteral("OK")}, "the box has one OK button");
}

void goodStartUp(int& argc, char** argv)
{
    bool destroyed = false;
    bool shown = false;
    bool created = false;
    const int code = platform::Program(argc, argv, [&](platform::Application& Application) {
        Application.Initialize();
        Application.SetTitle("Parvelo");
        PlainForm* window = nullptr;
        Application.CreateForm(window);
        window->destroyed = &destroyed;
        created = window->created;
        QTimer::singleShot(0, window, [&shown, window] {
            shown = window->isVisible();
            window->close();
        });
        Application.Run();
        shown = shown && !destroyed; // the window lives until the application ends
    });
    check(code == 0, "closing the main window ends the program with exit code 0");
    check(created, "the creation handler ran");
    check(shown, "Run shows the main window");
    check(destroyed, "the application object destroys the window at the end");
}

} // namespace

int main(int argc, char** argv)
{
    failingStartUp(argc, argv);
    goodStartUp(argc, argv);
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
