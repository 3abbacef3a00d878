#pragma once

// What the window's start-up reads, made up per test: an installation folder in a fresh temporary
// folder and a registry file naming it, with PARVELO_REGISTRY pointing at that file; and a
// person who answers each modal box that opens by pressing Return, noting what it showed.

#include "platform/application.h"
#include "platform/text.h"
#include "prvelonit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <string>

class Installation {
public:
    explicit Installation(const QString& folderName = QStringLiteral("Brontel 2018"))
        : folder_(dir_.filePath(folderName))
    {
        QDir().mkpath(folder_);
    }

    // The installation folder, where the server list goes.
    const QString& folder() const { return folder_; }
    QString serverList() const { return folder_ + QStringLiteral("/SERVIDORES.cfg"); }

    // Writes a REGEDIT4 registry file with the given lines and points PARVELO_REGISTRY at it.
    void setRegistry(const QByteArray& lines) const
    {
        const QString name = dir_.filePath(QStringLiteral("registry.reg"));
        write(name, "REGEDIT4\r\n\r\n" + lines);
        qputenv("PARVELO_REGISTRY", QFile::encodeName(name));
    }

    // A registry whose installation key names the given directory, taken as it is.
    void setDirectory(const QString& directory) const
    {
        QString escaped = directory;
        escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        setRegistry("[HKEY_LOCAL_MACHINE\\Software\\Talvek\\Brontel2018]\r\n\"Directorio\"=\""
                    + QByteArray::fromStdString(platform::toAnsi(escaped)) + "\"\r\n");
    }

    static void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(name));
    }

private:
    QTemporaryDir dir_;
    QString folder_;
};

// A modal box as the person saw it.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool otherWindowVisible = false; // another top-level window was showing meanwhile
};

// Answers every modal box that opens while it lives, with Return.
class BoxAnswerer : public QObject {
public:
    BoxAnswerer()
    {
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            SeenBox seen{box->windowTitle(), box->text(), box->icon(), false};
            for (QWidget* widget : QApplication::topLevelWidgets())
                seen.otherWindowVisible |= widget != box && widget->isVisible();
            seen_.append(seen);
            QTest::keyClick(box, Qt::Key_Return);
        });
        timer_.start(10);
    }

    const QList<SeenBox>& seen() const { return seen_; }

private:
    QTimer timer_;
    QList<SeenBox> seen_;
};

// Starts the posting window the way the program does, a person answering each box that opens
// meanwhile; boxes receives what they showed.
inline Tfparvelo* startWindow(QList<SeenBox>& boxes)
{
    BoxAnswerer person;
    Tfparvelo* window = nullptr;
    platform::application()->CreateForm(window);
    boxes = person.seen();
    return window;
}
