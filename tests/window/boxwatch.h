#pragma once

// A person in front of the screen who closes each modal message box that opens, by a key press
// or the close box, after noting everything about it.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

// A message box as it was seen.
struct BoxSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;          // their captions
    bool okIsDefaultAndEscape = false;
    Qt::WindowModality modality = Qt::NonModal;
    QRect frame;                  // on the screen
    QRect screen;                 // the screen's available area
    QRect label;                  // the text's label, on the screen
    bool wraps = false;           // the label wraps its text at word boundaries
    int lineHeight = 0;           // of the label's font
    Qt::TextFormat format = Qt::AutoText;
    QStringList otherVisibleWindows; // object names of the other visible top-level windows
};

class BoxWatch : public QObject {
public:
    enum Answer { Return, Escape, CloseBox };

    explicit BoxWatch(Answer answer = Return) : answer_(answer)
    {
        connect(&timer_, &QTimer::timeout, this, [this] { look(); });
        timer_.start(5);
    }

    const QList<BoxSeen>& seen() const { return seen_; }

    // Runs while a box is open, before the box is answered.
    std::function<void(QMessageBox*)> whileOpen;

private:
    void look()
    {
        QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        BoxSeen seen;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton* button : box->buttons())
            seen.buttons.append(button->text());
        seen.okIsDefaultAndEscape = box->buttons().size() == 1 &&
                                    box->defaultButton() == box->buttons().first() &&
                                    box->escapeButton() == box->buttons().first();
        seen.modality = box->windowModality();
        seen.frame = box->frameGeometry();
        seen.screen = box->screen()->availableGeometry();
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            seen.label = QRect(label->mapToGlobal(QPoint(0, 0)), label->size());
            seen.wraps = label->wordWrap();
            seen.lineHeight = label->fontMetrics().height();
        }
        seen.format = box->textFormat();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != box && window->isVisible())
                seen.otherVisibleWindows.append(window->objectName());
        seen_.append(seen);
        if (whileOpen)
            whileOpen(box);
        switch (answer_) {
        case Return: QTest::keyClick(box, Qt::Key_Return); break;
        case Escape: QTest::keyClick(box, Qt::Key_Escape); break;
        case CloseBox: box->close(); break;
        }
    }

    Answer answer_;
    QTimer timer_;
    QList<BoxSeen> seen_;
};
