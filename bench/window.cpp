// The floor of the program's start-up: a bare Qt window of the posting window's size and title,
// shown as soon as the application object exists. With --text the window also holds a label
// and a line edit that has the focus: the least a window with text and an input field costs
// (the font database, the text cursor).
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle("Parvelo");
    window.resize(346, 255);
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel("Prefijo"));
        auto* edit = new QLineEdit;
        layout->addWidget(edit);
        edit->setFocus();
    }
    window.show();
    return application.exec();
}
