// The floor of the program's start-up: a bare Qt window of the posting window's size and title,
// shown as soon as the application object exists.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle("Parvelo");
    window.resize(346, 255);
    window.show();
    return application.exec();
}
