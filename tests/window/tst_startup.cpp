// The program body's frame (platform::Program): an error that escapes start-up outside a creation
// handler ends in the last-resort box and exit code 1, the loop never starting, also when memory
// has run out; a start-up that goes well ends with exit code 0 once the main window is closed,
// and the application object destroys its windows at the end; the command line changes nothing;
// an end signal during start-up ends the program as soon as the window exists. Each case makes
// its own application object, so this test has a main of its own instead of a Qt Test class.
#include "allocationlimit.h"
#include "boxwatch.h"

#include "platform/application.h"
#include "platform/exception.h"

#include <QLineEdit>
#include <QStyle>

#include <csignal>
#include <cstdio>
#include <optional>
#include <unistd.h>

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
    PlainForm()
    {
        resize(200, 100);
        connect(this, &Form::OnCreate, this, [this] { created = true; });
        connect(this, &Form::OnClose, this, [this](platform::CloseAction& Action) {
            ++closes;
            Action = platform::CloseAction::caFree;
        });
    }
    ~PlainForm() override
    {
        if (destroyed)
            *destroyed = true;
    }
    bool created = false;
    int closes = 0;
    bool* destroyed = nullptr;
};

// A window whose creation handler shows a message that nobody answers: an end signal comes
// meanwhile.
class SignalledForm : public PlainForm {
public:
    SignalledForm()
    {
        connect(this, &Form::OnCreate, this, [] {
            QTimer::singleShot(100, [] { ::kill(::getpid(), SIGTERM); });
            platform::ShowMessage("Nadie contesta");
        });
    }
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

void startUpFailsWhenMemoryHasRunOut(int& argc, char** argv)
{
    // The error's message cannot be converted: the last-resort box shows its beginning as it
    // stands, and the program still ends with 1.
    const std::string message = "Sin memoria: " + std::string(4 << 20, 'x');
    QString shown;
    std::optional<AllocationLimit> limit;
    const int code = platform::Program(argc, argv, [&](platform::Application& Application) {
        auto* person = new BoxWatch;
        person->setParent(&Application);
        person->whileOpen = [&shown](QMessageBox* box) { shown = box->text(); };
        platform::Exception error(message);
        limit.emplace(1 << 20);
        throw std::move(error);
    });
    limit.reset();
    check(code == 1, "memory run out: the exit code is 1");
    check(shown == QString::fromLatin1(message.substr(0, 1024)),
          "memory run out: the box shows the message's beginning");
}

void argumentsChangeNothing(int&, char** argv)
{
    // Qt's own options among them; the platform stays the one the environment names.
    char style[] = "-style", fusion[] = "Fusion", reverse[] = "-reverse",
         platformOption[] = "-platform", minimal[] = "minimal",
         geometryOption[] = "-qwindowgeometry", geometry[] = "50x40+0+0";
    char* arguments[] = {argv[0], style, fusion, reverse, platformOption, minimal,
                         geometryOption, geometry, nullptr};
    int count = 8;
    QString styleName, platformName;
    QStringList seen;
    Qt::LayoutDirection direction = Qt::RightToLeft;
    QSize size;
    const int code = platform::Program(count, arguments, [&](platform::Application& Application) {
        PlainForm* window = nullptr;
        Application.CreateForm(window);
        QTimer::singleShot(0, window, [&, window] {
            styleName = Application.style()->name();
            platformName = QGuiApplication::platformName();
            seen = QCoreApplication::arguments();
            direction = QGuiApplication::layoutDirection();
            size = window->size();
            window->close();
        });
        Application.Run();
    });
    check(code == 0, "arguments: the program runs and ends with 0");
    check(styleName == QStringLiteral("windows"), "arguments: the style stays the program's own");
    check(direction == Qt::LeftToRight, "arguments: the window is not mirrored");
    check(platformName == QStringLiteral("offscreen"),
          "arguments: the platform stays the one the environment names");
    check(size == QSize(200, 100), "arguments: the window keeps its size");
    check(seen == QStringList{QString::fromLocal8Bit(argv[0])}, "arguments: none is taken");
}

void endSignalDuringStartUp(int& argc, char** argv)
{
    // The message box of the creation handler closes, and the window is closed as soon as it
    // exists, never shown: the close handler runs and the program ends with 0.
    bool shown = true;
    int closes = 0;
    const int code = platform::Program(argc, argv, [&](platform::Application& Application) {
        SignalledForm* window = nullptr;
        Application.CreateForm(window);
        Application.Run();
        shown = window->isVisible();
        closes = window->closes;
    });
    check(code == 0, "end signal during start-up: the exit code is 0");
    check(closes == 1, "end signal during start-up: the close handler runs once");
    check(!shown, "end signal during start-up: the window is never shown");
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
    startUpFailsWhenMemoryHasRunOut(argc, argv);
    goodStartUp(argc, argv);
    argumentsChangeNothing(argc, argv);
    endSignalDuringStartUp(argc, argv);
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
