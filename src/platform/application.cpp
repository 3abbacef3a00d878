#include "application.h"

#include "exception.h"
#include "text.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>

#include <algorithm>
#include <csignal>
#include <pthread.h>
#include <string_view>
#include <sys/signalfd.h>
#include <unistd.h>

namespace platform {
namespace {

// The message of the error being handled, held by the error itself; call only inside a catch
// block, and use it there. Nothing is copied, so that memory running out cannot stop it.
std::string_view currentErrorMessage() noexcept
{
    try {
        throw;
    } catch (const Exception& error) {
        return error.message();
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "Unknown error";
    }
}

// The signals that ask the program to end: a logout or shutdown (SIGTERM, SIGHUP) and Ctrl+C
// (SIGINT).
sigset_t endSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&set, signal);
    return set;
}

void unblockEndSignals()
{
    const sigset_t set = endSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

// What Qt gets of the command line: the program's name alone. Qt keeps it for the application
// object's life; there is one application object at a time.
int qtArgc = 1;
char* qtArgv[] = {nullptr, nullptr};

// What happens before Qt starts, and so before any thread exists: the end signals are blocked,
// a mask that every thread started later inherits (the Firebird client's too, which installs
// handlers of its own for SIGINT and SIGTERM); they wait for the message loop, which reads them
// (Application::readEndSignals). Returns the command line that Qt gets.
int& beforeQt(char** argv)
{
    const sigset_t set = endSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // A process started from the program (libdbus may start a session bus) gets the ordinary
    // mask back.
    static const int forkHandler = pthread_atfork(nullptr, nullptr, unblockEndSignals);
    (void)forkHandler;
    static char fallbackName[] = "parvelo";
    qtArgv[0] = argv && argv[0] ? argv[0] : fallbackName;
    return qtArgc;
}

// A modal box with one OK button that Enter, Esc and the close box all press, its text shown as
// it is (never as markup), centred on the screen once it has taken its final size.
class Box : public QMessageBox {
public:
    Box(Icon icon, const QString& title, const QString& text)
        : QMessageBox(icon, title, text, QMessageBox::Ok)
    {
        setTextFormat(Qt::PlainText);
        setDefaultButton(QMessageBox::Ok);
        setEscapeButton(QMessageBox::Ok);
        setWindowModality(Qt::ApplicationModal);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event); // sizes the box to its text
        if (const QScreen* where = screen()) {
            QRect frame(QPoint(0, 0), frameGeometry().size());
            frame.moveCenter(where->availableGeometry().center());
            move(frame.topLeft());
        }
    }
};

// Shows the box and waits for the person to close it. The window that was active before gets
// the activation back, with the focus where it was, as the owner of a Windows message box does.
void showBox(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    const QPointer<QWidget> owner = QApplication::activeWindow();
    Box(icon, title, text).exec();
    if (owner && owner->isVisible())
        owner->activateWindow();
}

// An error box that never raises (see ShowException).
void showErrorBox(std::string_view title, std::string_view message) noexcept
{
    try {
        showBox(QMessageBox::Critical, fromAnsi(std::string(title)),
                fromAnsi(ErrorBoxText(std::string(message))));
        return;
    } catch (...) {
    }
    try {
        constexpr std::size_t shownBytes = 1024;
        showBox(QMessageBox::Critical,
                QString::fromLatin1(title.data(), static_cast<qsizetype>(title.size())),
                QString::fromLatin1(message.data(),
                                    static_cast<qsizetype>(std::min(message.size(), shownBytes))));
        return;
    } catch (...) {
    }
    for (const std::string_view part :
         {title, std::string_view(": "), message, std::string_view("\n")})
        if (::write(STDERR_FILENO, part.data(), part.size()) < 0)
            return;
}

// The window whose controls a key press belongs to. A drop-down list or calendar is a popup
// window of its own while it is open, but its keys are still its control's, as on Windows.
Form* formOf(QWidget* widget)
{
    QWidget* window = widget->window();
    while (window->windowType() == Qt::Popup && window->parentWidget())
        window = window->parentWidget()->window();
    return qobject_cast<Form*>(window);
}

} // namespace

Application::Application(int& /*argc*/, char** argv) : QApplication(beforeQt(argv), qtArgv)
{
    // The classic look of the system's controls: 3D frames, captions on the group box lines.
    setStyle(QStringLiteral("Windows"));
    // Only closing the main window ends the program (Form::closeEvent).
    setQuitOnLastWindowClosed(false);

    const sigset_t set = endSignals();
    endSignals_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (endSignals_ >= 0) {
        endSignalsReady_ = std::make_unique<QSocketNotifier>(endSignals_, QSocketNotifier::Read);
        connect(endSignalsReady_.get(), &QSocketNotifier::activated, this,
                &Application::readEndSignals);
    }
}

Application::~Application()
{
    for (const QPointer<Form>& form : std::as_const(forms_))
        delete form.data();
    endSignalsReady_.reset();
    if (endSignals_ >= 0)
        ::close(endSignals_);
}

void Application::readEndSignals()
{
    bool arrived = false;
    signalfd_siginfo signal;
    while (::read(endSignals_, &signal, sizeof signal) == sizeof signal)
        arrived = true;
    if (!arrived)
        return;
    if (mainForm_) {
        mainForm_->close();
        return;
    }
    // Start-up is still building the main window: a box that it shows meanwhile is closed
    // (every loop ends), and Run closes the window.
    endRequested_ = true;
    QCoreApplication::exit(0);
}

void Application::Initialize()
{
}

void Application::SetTitle(const std::string& title)
{
    title_ = title;
}

void Application::adoptForm(Form* form)
{
    forms_.append(form);
    form->DoCreate();
    if (!mainForm_)
        mainForm_ = form;
}

int Application::Run()
{
    if (mainForm_) {
        if (endRequested_)
            mainForm_->close();
        else
            mainForm_->show();
    }
    return exec();
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        // Called once for each key press, click, ... that a control receives (the propagation
        // to its parents happens inside QApplication::notify).
        if (event->isInputEvent() && receiver->isWidgetType()) {
            if (Form* form = formOf(static_cast<QWidget*>(receiver))) {
                // A window that is closing takes no more input: what waited in the queue behind
                // the close (a second F2 pressed during the posting run) is dropped.
                if (form->Closing())
                    return false;
                // The control's window looks at a key press first.
                if (event->type() == QEvent::KeyPress &&
                    !form->PreviewKey(*static_cast<QKeyEvent*>(event)))
                    return false;
            }
        }
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException();
    }
    return false;
}

Application* application()
{
    return qobject_cast<Application*>(QCoreApplication::instance());
}

int Program(int& argc, char** argv, const std::function<void(Application&)>& body)
{
    Application app(argc, argv);
    try {
        body(app);
    } catch (...) {
        showErrorBox("Application Error", currentErrorMessage());
        return 1;
    }
    return 0;
}

void HandleException() noexcept
{
    showErrorBox(application()->Title(), currentErrorMessage());
}

void ShowMessage(const std::string& text)
{
    showBox(QMessageBox::NoIcon, fromAnsi(application()->Title()), fromAnsi(text));
}

void ShowException(const std::string& message) noexcept
{
    showErrorBox(application()->Title(), message);
}

std::string ErrorBoxText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

} // namespace platform
