#include "application.h"

#include "exception.h"
#include "text.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>

namespace platform {
namespace {

// The message of the error being handled; call only inside a catch block.
std::string currentErrorMessage()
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

// A modal box with one OK button that Enter, Esc and the close box all press, its text shown as
// it is (never as markup), centred on the screen once it has taken its final size.
class Box : public QMessageBox {
public:
    Box(Icon icon, const std::string& title, const std::string& text)
        : QMessageBox(icon, fromAnsi(title), fromAnsi(text), QMessageBox::Ok)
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
void showBox(QMessageBox::Icon icon, const std::string& title, const std::string& text)
{
    const QPointer<QWidget> owner = QApplication::activeWindow();
    Box(icon, title, text).exec();
    if (owner && owner->isVisible())
        owner->activateWindow();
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

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // The classic look of the system's controls: 3D frames, captions on the group box lines.
    setStyle(QStringLiteral("Windows"));
    // Only closing the main window ends the program (Form::closeEvent).
    setQuitOnLastWindowClosed(false);
}

Application::~Application()
{
    for (const QPointer<Form>& form : std::as_const(forms_))
        delete form.data();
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
    try {
        form->DoCreate();
    } catch (...) {
        ShowException(currentErrorMessage());
    }
    if (!mainForm_)
        mainForm_ = form;
}

int Application::Run()
{
    if (mainForm_)
        mainForm_->show();
    return exec();
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        // Called once for each key press a control receives (the propagation to its parents
        // happens inside QApplication::notify): the control's window looks at it first.
        if (event->type() == QEvent::KeyPress && receiver->isWidgetType()) {
            if (Form* form = formOf(static_cast<QWidget*>(receiver)))
                form->PreviewKey(*static_cast<QKeyEvent*>(event));
        }
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(currentErrorMessage());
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
        showBox(QMessageBox::Critical, "Application Error", ErrorBoxText(currentErrorMessage()));
        return 1;
    }
    return 0;
}

void ShowMessage(const std::string& text)
{
    showBox(QMessageBox::NoIcon, application()->Title(), text);
}

void ShowException(const std::string& message)
{
    showBox(QMessageBox::Critical, application()->Title(), ErrorBoxText(message));
}

std::string ErrorBoxText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

} // namespace platform
