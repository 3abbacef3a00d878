#include "application.h"

#include "exception.h"
#include "text.h"

#include <QMessageBox>

namespace platform {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
}

void Application::Initialize()
{
}

void Application::SetTitle(const std::string& title)
{
    title_ = title;
    setApplicationDisplayName(fromAnsi(title));
}

void Application::adoptForm(Form* form)
{
    if (!mainForm_)
        mainForm_ = form;
    try {
        form->DoCreate();
    } catch (const Exception& error) {
        ShowException(error.message());
    }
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
        return QApplication::notify(receiver, event);
    } catch (const Exception& error) {
        ShowException(error.message());
    }
    return false;
}

Application* application()
{
    return qobject_cast<Application*>(QCoreApplication::instance());
}

void ShowMessage(const std::string& text)
{
    QMessageBox box(QMessageBox::NoIcon, fromAnsi(application()->Title()), fromAnsi(text),
                    QMessageBox::Ok);
    box.exec();
}

void ShowException(const std::string& message)
{
    QMessageBox box(QMessageBox::Critical, fromAnsi(application()->Title()), fromAnsi(message),
                    QMessageBox::Ok);
    box.exec();
}

} // namespace platform
