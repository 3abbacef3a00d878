// The posting window as it is built from its description and first shown: its controls and their
// initial states, texts, fonts and looks; the places of bands, controls and banner, and what the
// shown banner covers; the tab order and the first focus; clicks on the buttons; resizing.
#include "installation.h"

#include "platform/application.h"
#include "platform/datetimepicker.h"
#include "platform/edit.h"
#include "platform/text.h"
#include "prvelonit.h"
#include "support/testmain.h"

#include <QComboBox>
#include <QFile>
#include <QtEndian>
#include <QFontInfo>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <limits>
#include <memory>

namespace {

// A window built as start-up builds it (without its creation handler), shown and active.
std::unique_ptr<Tfparvelo> shownWindow()
{
    // The window has no parent, so the unique_ptr alone owns it and deletes it when the calling
    // slot ends. Waiting for activation after show() means that checks of focus, pixels and places
    // see a window the platform has really made active. qFatal ends the whole run rather than
    // failing one case, because nothing later could be checked on a window that never became
    // active.
    auto window = std::make_unique<Tfparvelo>();
    window->show();
    if (!QTest::qWaitForWindowActive(window.get()))
        qFatal("the window did not become active");
    return window;
}

// A control's rectangle in the window's client area.
QRect inClientArea(const QWidget* control)
{
    // mapTo the top-level window adds the offset of every band between the control and the window,
    // while the size stays the control's own. For example, Servidor at (76, 8) inside GroupBox1 at
    // (0, 57) gives (76, 65).
    return QRect(control->mapTo(control->window(), QPoint(0, 0)), control->size());
}

} // namespace

// Each slot builds its own window, either with the constructor alone or through shownWindow, and
// no window outlives its slot. Only the environment and the application's locale are shared
// between slots, and pickersFollowAChangeOfTheRegionalSettings puts them back.
class TestWindow : public QObject {
    Q_OBJECT

private slots:
    void controlsAndTheirKinds()
    {
        Tfparvelo window;
        QCOMPARE(window.objectName(), QStringLiteral("Tfparvelo"));
        // A non-null qobject_cast proves that the window and these members are the platform
        // classes, not plain Qt widgets.
        QVERIFY(qobject_cast<platform::Form*>(&window));
        QVERIFY(qobject_cast<platform::Edit*>(window.Tusua));
        QVERIFY(qobject_cast<platform::Edit*>(window.TClave));
        QVERIFY(qobject_cast<platform::Edit*>(window.Cia));
        QVERIFY(qobject_cast<platform::DateTimePicker*>(window.EFecIni));
        QVERIFY(qobject_cast<platform::DateTimePicker*>(window.EFecFin));
        // Each control under its own name, in its band.
        const QList<QPair<QWidget*, QWidget*>> parents = {
            {window.Label2, window.Panel2},        {window.Label5, window.GroupBox1},
            {window.Label8, window.GroupBox1},     {window.Label9, window.GroupBox1},
            {window.Label6, window.GroupBox1},     {window.Servidor, window.GroupBox1},
            {window.Tusua, window.GroupBox1},      {window.TClave, window.GroupBox1},
            {window.Cia, window.GroupBox1},        {window.Label4, window.GroupBox2},
            {window.EFecIni, window.GroupBox2},    {window.Label10, window.GroupBox2},
            {window.EFecFin, window.GroupBox2},    {window.Label7, window.GroupBox2},
            {window.Pref, window.GroupBox2},       {window.SpeedButton3, window.Panel1},
            {window.SpeedButton2, window.Panel1},  {window.Panel2, &window},
            {window.GroupBox1, &window},           {window.GroupBox2, &window},
            {window.Panel1, &window},              {window.Panel5, &window},
        };
        // The parent must be exactly the band named. findChild by the control's object name must
        // then return the same pointer, so a name that differs from the member, or another widget
        // found first under the same name, fails.
        for (const auto& [control, band] : parents) {
            QCOMPARE(control->parentWidget(), band);
            QCOMPARE(window.findChild<QWidget*>(control->objectName()), control);
        }
    }

    void initialState()
    {
        // The window is shown so that the focus check at the end sees where the first focus lands.
        const auto window = shownWindow();
        QCOMPARE(window->windowTitle(), QStringLiteral("Parvelo"));
        QVERIFY(window->keyPreview());
        QCOMPARE(window->Servidor->count(), 0); // the creation handler has not run
        QVERIFY(!window->Servidor->isEditable());
        // Qt's own default maximum length for a QLineEdit is 32767, so this requires the four
        // edits to raise their limit to the largest int.
        for (const QLineEdit* edit :
             std::initializer_list<const QLineEdit*>{window->Tusua, window->TClave, window->Cia, window->Pref}) {
            QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
            QVERIFY2(!edit->isReadOnly(), qPrintable(edit->objectName()));
            QVERIFY2(edit->maxLength() == std::numeric_limits<int>::max(), qPrintable(edit->objectName()));
        }
        // 37641.280825: Monday 20 January 2003, 06:44:23.280.
        const QDateTime stored(QDate(2003, 1, 20), QTime(6, 44, 23, 280));
        for (const QDateEdit* picker : {window->EFecIni, window->EFecFin}) {
            // The time of day is held in dateTime() even though only the day, month and year
            // sections are displayed.
            QCOMPARE(picker->dateTime(), stored);
            // The regional short date format, Colombian here (d/MM/yy; see CMakeLists.txt).
            QCOMPARE(picker->text(), QStringLiteral("20/01/03"));
            QCOMPARE(picker->displayedSections(), QDateTimeEdit::DaySection |
                                                      QDateTimeEdit::MonthSection |
                                                      QDateTimeEdit::YearSection);
            QVERIFY(picker->calendarPopup());
            // Only the lower bound is fixed: any minimum on or before 1 January 1601 passes.
            QVERIFY(picker->minimumDate() <= QDate(1601, 1, 1));
        }
        QVERIFY(!window->SpeedButton3->isEnabled());
        QVERIFY(window->SpeedButton2->isEnabled());
        QVERIFY(!window->Panel5->isVisible());
        QCOMPARE(window->Panel5->text(), QStringLiteral("Generando informe. espere un momento..."));
        // The first focus goes to the start-date picker, not to the first control of the source
        // box.
        QCOMPARE(QApplication::focusWidget(), window->EFecIni);
    }

    void pickersFollowAChangeOfTheRegionalSettings()
    {
        // LC_ALL is saved before the change and written back at the end, and the same event is
        // sent again so the pickers return to the Colombian format.
        const QByteArray before = qgetenv("LC_ALL");
        auto window = shownWindow();
        qputenv("LC_ALL", "en_US.UTF-8");
        QEvent change(QEvent::LocaleChange);
        // sendEvent delivers the change synchronously, so the pickers' texts can be read on the
        // next line without running the event loop.
        QCoreApplication::sendEvent(qApp, &change);
        // What the pickers show is what the posting writes.
        QCOMPARE(window->EFecIni->text(), QStringLiteral("1/20/03"));
        // toAnsi turns the shown text into the same byte form that DateToStr produces, so both
        // sides can be compared directly.
        QCOMPARE(platform::toAnsi(window->EFecFin->text()),
                 platform::DateToStr(window->EFecFin->date()));
        // The change of format leaves the held value untouched, time part included.
        QCOMPARE(window->EFecIni->dateTime(), QDateTime(QDate(2003, 1, 20), QTime(6, 44, 23, 280)));
        qputenv("LC_ALL", before);
        QCoreApplication::sendEvent(qApp, &change);
        QCOMPARE(window->EFecIni->text(), QStringLiteral("20/01/03"));
    }

    void texts()
    {
        Tfparvelo window;
        // The caption must match character for character, accents included. wordWrap lets it break
        // over the 49 rows that bandsAndControls gives it.
        QCOMPARE(window.Label2->text(),
                 QStringLiteral("Este programa genera la contabilización de las ventas diarias de "
                                "un punto de venta registradas con el NIT del cliente de contado "
                                "y con el prefijo y punto de venta especificados."));
        QVERIFY(window.Label2->wordWrap());
        QCOMPARE(window.GroupBox1->title(), QStringLiteral("Origen:"));
        // The comparisons are exact, so the trailing space of this title and the spaces around the
        // colons in the labels are part of what is checked.
        QCOMPARE(window.GroupBox2->title(), QStringLiteral("Parámetros "));
        QCOMPARE(window.Label5->text(), QStringLiteral("Servidor : "));
        QCOMPARE(window.Label8->text(), QStringLiteral("Usuario : "));
        QCOMPARE(window.Label9->text(), QStringLiteral("Clave : "));
        QCOMPARE(window.Label6->text(), QStringLiteral("Compañía:"));
        QCOMPARE(window.Label4->text(), QStringLiteral("Desde:"));
        QCOMPARE(window.Label10->text(), QStringLiteral("Hasta:"));
        QCOMPARE(window.Label7->text(), QStringLiteral("Prefijo:"));
        QCOMPARE(window.SpeedButton3->text(), QStringLiteral("F2: Ejecutar"));
        QCOMPARE(window.SpeedButton2->text(), QStringLiteral("Esc: Cancelar"));
    }

    void fonts()
    {
        Tfparvelo window;
        // QFontInfo reports the font that was actually matched, not the one requested. The family
        // check therefore fails when that font is missing and a substitute is used.
        const auto expectFont = [](const QWidget* control, const QString& family, int pixels) {
            const QFontInfo font(control->font());
            QCOMPARE(font.family(), family);
            QCOMPARE(font.pixelSize(), pixels);
            QVERIFY(!font.bold() && !font.italic());
        };
        // The window, the labels, the edits, a picker, the combo box and a group box all share one
        // family and size. The buttons differ only in family and the banner only in size.
        for (const QWidget* control : std::initializer_list<const QWidget*>{
                 &window, window.Label2, window.Label5, window.Tusua, window.Pref,
                 window.EFecIni, window.Servidor, window.GroupBox1})
            expectFont(control, QStringLiteral("Liberation Sans"), 11);
        expectFont(window.SpeedButton3, QStringLiteral("Liberation Sans Narrow"), 11);
        expectFont(window.SpeedButton2, QStringLiteral("Liberation Sans Narrow"), 11);
        expectFont(window.Panel5, QStringLiteral("Liberation Sans"), 13);
        // The banner's text colour comes from the WindowText role of its palette, not from its
        // font.
        QCOMPARE(window.Panel5->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    }

    void looks()
    {
        const auto window = shownWindow();
        // The password shows one asterisk for each character; its text stays as typed.
        QTest::keyClicks(window->TClave, QStringLiteral("clave"));
        QCOMPARE(window->TClave->text(), QStringLiteral("clave"));
        QCOMPARE(window->TClave->displayText(), QStringLiteral("*****"));
        // The three flat edits have no border of their own, only a flat frame: a line in the
        // shadow colour, then one in the face colour, then the field. The prefix has the
        // ordinary sunken border: two shadow lines.
        const QImage picture = window->grab().toImage();
        const QPalette colours = window->palette();
        // Three pixels are sampled at the vertical middle of a control's left edge: its first
        // column and the two to its right.
        const auto leftEdge = [&](const QWidget* edit) {
            const QPoint middle = inClientArea(edit).topLeft() + QPoint(0, edit->height() / 2);
            return QList<QRgb>{picture.pixel(middle), picture.pixel(middle + QPoint(1, 0)),
                               picture.pixel(middle + QPoint(2, 0))};
        };
        const QRgb shadow = colours.color(QPalette::Dark).rgb();
        const QRgb face = colours.color(QPalette::Window).rgb();
        const QRgb field = colours.color(QPalette::Base).rgb();
        for (const QLineEdit* edit : {window->Tusua, window->TClave, window->Cia})
            QCOMPARE(leftEdge(edit), (QList<QRgb>{shadow, face, field}));
        // For the prefix, only the outer line is fixed to the shadow colour. The second pixel only
        // has to be neither face nor field, which means a second border line.
        const QList<QRgb> sunken = leftEdge(window->Pref);
        QCOMPARE(sunken.at(0), shadow);
        QVERIFY(sunken.at(1) != face);
        QVERIFY(sunken.at(1) != field);
        // The bands: raised 1-pixel frames; the banner: a raised and a lowered bevel.
        for (const QFrame* band : {window->Panel2, window->Panel1}) {
            QCOMPARE(band->frameShape(), QFrame::Panel);
            QCOMPARE(band->frameShadow(), QFrame::Raised);
            QCOMPARE(band->frameWidth(), 1);
        }
        // The banner's frame, seen across its left and its bottom edge: outside a light line
        // and a shadow line (raised), inside a shadow line and a light line (lowered).
        window->Panel5->show();
        const QImage banner = window->grab().toImage();
        const QRgb light = colours.color(QPalette::Light).rgb();
        // Both points come from the banner's rectangle (8, 98, 337, 41). x = 8 is its first
        // column, 20 rows down. y = 98 + 40 = 138 is its last row, 100 columns in.
        const QPoint left(8, 98 + 20), bottom(8 + 100, 98 + 40);
        QCOMPARE((QList<QRgb>{banner.pixel(left), banner.pixel(left + QPoint(1, 0))}),
                 (QList<QRgb>{light, shadow}));
        QCOMPARE((QList<QRgb>{banner.pixel(bottom), banner.pixel(bottom - QPoint(0, 1))}),
                 (QList<QRgb>{shadow, light}));
        QCOMPARE(window->Panel5->frameShape(), QFrame::Box);
        QCOMPARE(window->Panel5->frameShadow(), QFrame::Raised);
        // A frame width of 2 leaves one pixel for each of the two bevels sampled above.
        QCOMPARE(window->Panel5->frameWidth(), 2);
        QVERIFY(window->Panel5->autoFillBackground());
        QCOMPARE(window->Panel5->alignment(), Qt::AlignCenter);
        QVERIFY(!window->Panel5->wordWrap());
        QCOMPARE(window->Panel5->focusPolicy(), Qt::NoFocus);
        // The buttons: flat, picture of 46 x 32 above the caption, never the focus.
        for (const QToolButton* button : {window->SpeedButton3, window->SpeedButton2}) {
            QVERIFY(button->autoRaise());
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            QCOMPARE(button->iconSize(), QSize(46, 32));
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
            // The icon must give a full 46 x 32 image at that size. Pixel (0, 31) is its
            // bottom-left corner.
            const QImage picture = button->icon().pixmap(QSize(46, 32)).toImage();
            QCOMPARE(picture.size(), QSize(46, 32));
            // The corner is the transparent colour of the picture.
            QCOMPARE(qAlpha(picture.pixel(0, 31)), 0);
        }
        // The two buttons must carry different pictures.
        QVERIFY(window->SpeedButton3->icon().pixmap(QSize(46, 32)).toImage() !=
                window->SpeedButton2->icon().pixmap(QSize(46, 32)).toImage());
    }

    void picturesAre24Bit()
    {
        // 46 x 32, 8 bits for each of red, green and blue (colour type 2): 24-bit colour.
        for (const char* name : {":/pictures/ejecutar.png", ":/pictures/cancelar.png"}) {
            QFile file(QString::fromLatin1(name));
            QVERIFY2(file.open(QIODevice::ReadOnly), name);
            const QByteArray header = file.read(26);
            QCOMPARE(header.mid(12, 4), QByteArray("IHDR"));
            QCOMPARE(qFromBigEndian<quint32>(header.constData() + 16), 46u);
            QCOMPARE(qFromBigEndian<quint32>(header.constData() + 20), 32u);
            QCOMPARE(int(header.at(24)), 8);
            QCOMPARE(int(header.at(25)), 2);
        }
    }

    void bandsAndControls()
    {
        const auto window = shownWindow();
        // The bands stack without gaps and fill the height: 0 + 57 = 57, 57 + 105 = 162, 162 + 41
        // = 203, 203 + 52 = 255.
        QCOMPARE(window->size(), QSize(346, 255));
        QCOMPARE(window->Panel2->geometry(), QRect(0, 0, 346, 57));
        QCOMPARE(window->GroupBox1->geometry(), QRect(0, 57, 346, 105));
        QCOMPARE(window->GroupBox2->geometry(), QRect(0, 162, 346, 41));
        QCOMPARE(window->Panel1->geometry(), QRect(0, 203, 346, 52));
        // The banner is a child of the window itself, so its rectangle is in window coordinates.
        // It ends at x = 8 + 337 = 345, one short of the window's width.
        QCOMPARE(window->Panel5->geometry(), QRect(8, 98, 337, 41));

        // Place in the band, size, place in the client area.
        const QList<std::tuple<QWidget*, QRect, QPoint>> controls = {
            {window->Label2, QRect(16, 6, 333, 49), QPoint(16, 6)},
            {window->Servidor, QRect(76, 8, 120, 21), QPoint(76, 65)},
            {window->Tusua, QRect(76, 32, 97, 21), QPoint(76, 89)},
            {window->TClave, QRect(76, 56, 97, 21), QPoint(76, 113)},
            {window->Cia, QRect(76, 80, 45, 21), QPoint(76, 137)},
            {window->EFecIni, QRect(45, 16, 89, 21), QPoint(45, 178)},
            {window->EFecFin, QRect(173, 15, 89, 21), QPoint(173, 177)},
            {window->Pref, QRect(300, 16, 45, 21), QPoint(300, 178)},
            {window->SpeedButton3, QRect(61, 1, 65, 50), QPoint(61, 204)},
            {window->SpeedButton2, QRect(237, 1, 65, 50), QPoint(237, 204)},
        };
        // The client-area place is the band's offset plus the place in the band. For example,
        // EFecIni at y 16 in GroupBox2 at y 162 gives 178.
        for (const auto& [control, geometry, client] : controls) {
            QCOMPARE(control->geometry(), geometry);
            QCOMPARE(inClientArea(control).topLeft(), client);
        }
        // Labels size themselves to their captions in the window's font.
        const QList<std::tuple<QLabel*, QPoint, QPoint>> labels = {
            {window->Label5, QPoint(16, 16), QPoint(16, 73)},
            {window->Label8, QPoint(16, 40), QPoint(16, 97)},
            {window->Label9, QPoint(17, 64), QPoint(17, 121)},
            {window->Label6, QPoint(17, 88), QPoint(17, 145)},
            {window->Label4, QPoint(8, 24), QPoint(8, 186)},
            {window->Label10, QPoint(136, 23), QPoint(136, 185)},
            {window->Label7, QPoint(265, 24), QPoint(265, 186)},
        };
        // Only a label's position is fixed. Its size must equal its size hint, so it follows the
        // caption in the current font, and every label must still be 13 rows high.
        for (const auto& [label, place, client] : labels) {
            QCOMPARE(label->pos(), place);
            QCOMPARE(inClientArea(label).topLeft(), client);
            QCOMPARE(label->size(), label->sizeHint());
            QCOMPARE(label->height(), 13);
        }
    }

    void centredOnTheDesktop()
    {
        const auto window = shownWindow();
        // frameGeometry includes the window decoration. Centring uses the whole virtual desktop's
        // width and height, not the primary screen's, with integer division.
        const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
        const QRect frame = window->frameGeometry();
        QCOMPARE(frame.left(), (desktop.width() - frame.width()) / 2);
        QCOMPARE(frame.top(), (desktop.height() - frame.height()) / 2);
    }

    void desktopCentreRule_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QRect>("desktop");
        QTest::addColumn<QPoint>("primary");
        QTest::addColumn<QPoint>("place");
        // (1024 - 362) / 2 = 331 and (768 - 294) / 2 = 237.
        QTest::newRow("one monitor") << QSize(362, 294) << QRect(0, 0, 1024, 768) << QPoint(0, 0)
                                     << QPoint(331, 237);
        // (1025 - 362) / 2 = 663 / 2, which is 331 in integer division, so the odd pixel is
        // dropped.
        QTest::newRow("odd remainder rounds toward zero")
            << QSize(362, 294) << QRect(0, 0, 1025, 769) << QPoint(0, 0) << QPoint(331, 237);
        // Across two monitors the span counts: (2048 - 362) / 2 = 843.
        QTest::newRow("two monitors side by side: the span")
            << QSize(362, 294) << QRect(0, 0, 2048, 768) << QPoint(0, 0) << QPoint(843, 237);
        // The place follows the primary monitor's top-left (1024, 0), which is added to the
        // centred offset: 1024 + 843 across and 0 + 237 down.
        QTest::newRow("primary monitor not at the origin")
            << QSize(362, 294) << QRect(0, 0, 2048, 768) << QPoint(1024, 0)
            << QPoint(1024 + 843, 237);
        // (1024 - 1200) / 2 is negative and (768 - 900) / 2 is too, so both coordinates are held
        // at 0.
        QTest::newRow("window larger than the desktop: not below 0")
            << QSize(1200, 900) << QRect(0, 0, 1024, 768) << QPoint(0, 0) << QPoint(0, 0);
    }

    void desktopCentreRule()
    {
        QFETCH(QSize, frame);
        QFETCH(QRect, desktop);
        QFETCH(QPoint, primary);
        QFETCH(QPoint, place);
        // DesktopCenter is a static function of the three values, so these cases need neither a
        // window nor real screens.
        QCOMPARE(platform::Form::DesktopCenter(frame, desktop, primary), place);
    }

    void bannerLiesOverTheSourceBox()
    {
        const auto window = shownWindow();
        window->Panel5->show();
        // Among siblings Qt draws the last child on top, so the banner lies above every band.
        QCOMPARE(window->children().last(), window->Panel5); // topmost of the window's children
        const QRect banner = inClientArea(window->Panel5);
        const auto coveredRows = [&](const QWidget* control) {
            return inClientArea(control).intersected(banner).height();
        };
        // In client rows the banner spans 98 to 138. Label8 spans 97 to 109, which leaves 12 of
        // its 13 rows covered. Tusua spans 89 to 109, so 98 to 109 (12 rows) are covered and 9
        // stay visible. Label9 (121 to 133) and TClave (113 to 133) lie wholly under it, and Cia
        // (137 to 157) loses rows 137 and 138. Servidor, Label5 and Label6 lie above or below it.
        QCOMPARE(coveredRows(window->Label8), window->Label8->height() - 1);
        QCOMPARE(coveredRows(window->Tusua), 12);
        QCOMPARE(window->Tusua->height() - coveredRows(window->Tusua), 9);
        QCOMPARE(coveredRows(window->Label9), window->Label9->height());
        QCOMPARE(coveredRows(window->TClave), window->TClave->height());
        QCOMPARE(coveredRows(window->Cia), 2);
        QCOMPARE(coveredRows(window->Servidor), 0);
        QCOMPARE(coveredRows(window->Label5), 0);
        QCOMPARE(coveredRows(window->Label6), 0);
        // What a person sees there is the banner.
        QCOMPARE(window->childAt(inClientArea(window->TClave).center()), window->Panel5);
        QCOMPARE(window->childAt(inClientArea(window->Tusua).topLeft() + QPoint(5, 8)),
                 window->Tusua);
        QCOMPARE(window->childAt(inClientArea(window->Servidor).center())->objectName(),
                 QStringLiteral("Servidor"));
    }

    void tabOrder_data()
    {
        QTest::addColumn<bool>("backwards");
        QTest::newRow("Tab") << false;
        QTest::newRow("Shift+Tab") << true;
    }

    // Going forward from EFecIni, the focus visits every control and wraps back to EFecIni. Going
    // backwards, the list is reversed and its first entry moved to the end, so that walk also ends
    // where it began.
    void tabOrder()
    {
        QFETCH(bool, backwards);
        const auto window = shownWindow();
        QList<QWidget*> order = {window->Pref,  window->EFecFin, window->Servidor, window->Tusua,
                                 window->TClave, window->Cia,     window->EFecIni};
        if (backwards) {
            std::reverse(order.begin(), order.end());
            order.append(order.takeFirst()); // Cia comes first, EFecIni last
        }
        QCOMPARE(QApplication::focusWidget(), window->EFecIni);
        for (QWidget* next : order) {
            // Each key goes to whatever holds the focus at that moment, so the walk follows the
            // window's own focus chain.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                            backwards ? Qt::ShiftModifier : Qt::NoModifier);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void serverListTakesNoTypedText()
    {
        const auto window = shownWindow();
        window->Servidor->addItems({QStringLiteral("alfa"), QStringLiteral("beta")});
        window->Servidor->setFocus();
        // The box is not editable, so typed letters can at most move the selection among its items
        // and are never taken as text. The null lineEdit() confirms that there is no edit field.
        QTest::keyClicks(window->Servidor, QStringLiteral("zeta"));
        QVERIFY(window->Servidor->currentText() == QStringLiteral("alfa") ||
                window->Servidor->currentText() == QStringLiteral("beta"));
        QVERIFY(!window->Servidor->lineEdit());
    }

    void companyCodeInTheBannerIsText_data()
    {
        QTest::addColumn<QString>("company");
        QTest::newRow("bold") << QStringLiteral("<b>07</b>");
        QTest::newRow("picture") << QStringLiteral("<img src=\"%1\">");
    }

    void companyCodeInTheBannerIsText()
    {
        // The banner draws the characters of the company code, never markup: no bold letters,
        // no picture read from the file that it names. The connection fails (there is no such
        // database) and leaves the banner up.
        QFETCH(QString, company);
        QTemporaryDir folder;
        const QString picture = folder.filePath(QStringLiteral("p.png"));
        // The 400 x 300 picture is large enough that drawing it would raise the banner's size hint
        // well above two text lines.
        QImage(400, 300, QImage::Format_RGB32).save(picture);
        company = company.arg(picture);
        const auto window = shownWindow();
        window->Tusua->setText(QStringLiteral("sysdba"));
        window->TClave->setText(QStringLiteral("clave"));
        window->Cia->setText(company);
        window->Cia->setFocus();
        // BoxAnswerer answers the single box shown by the failed connection. The Tab out of the
        // company field is what starts that attempt.
        BoxAnswerer person;
        QTest::keyClick(window->Cia, Qt::Key_Tab);
        QCOMPARE(person.seen().size(), 1);
        const QString banner = QStringLiteral("Conectando a la base de datos ") + company + " ...";
        QVERIFY(window->Panel5->isVisible());
        QCOMPARE(window->Panel5->text(), banner);
        const QFontMetrics metrics(window->Panel5->font());
        const QSize drawn = window->Panel5->sizeHint();
        // If the markup were interpreted, the tags would vanish and the text would be narrower
        // than the advance of its plain characters, or a picture would make it taller. Either case
        // fails one of these bounds.
        QVERIFY2(drawn.width() >= metrics.horizontalAdvance(banner),
                 qPrintable(QString::number(drawn.width())));
        QVERIFY2(drawn.height() < 2 * metrics.height(),
                 qPrintable(QString::number(drawn.height())));
    }

    void disabledRunButtonIgnoresClicks()
    {
        // The run button starts disabled, so a click must not emit clicked, show the banner, move
        // the focus or close the window.
        const auto window = shownWindow();
        window->Pref->setFocus();
        int runs = 0;
        connect(window->SpeedButton3, &QToolButton::clicked, window.get(), [&] { ++runs; });
        QTest::mouseClick(window->SpeedButton3, Qt::LeftButton);
        QCOMPARE(runs, 0);
        QVERIFY(!window->Panel5->isVisible());
        QCOMPARE(QApplication::focusWidget(), window->Pref);
        QVERIFY(window->isVisible());
    }

    void clickOnTheRunButtonLeavesTheFocus()
    {
        // With the focus in the company field, a click on the enabled run button runs the
        // posting (here with the stored settings, which fail) and does not leave the field.
        const auto window = shownWindow();
        // The button is enabled by hand. The OnExit counter then shows whether the click took the
        // focus out of the company field.
        window->SpeedButton3->setEnabled(true);
        window->Cia->setFocus();
        QTest::keyClicks(window->Cia, QStringLiteral("01"));
        int exits = 0;
        connect(window->Cia, &platform::Edit::OnExit, window.get(), [&] { ++exits; });
        BoxAnswerer person;
        QTest::mouseClick(window->SpeedButton3, Qt::LeftButton);
        QCOMPARE(person.seen().size(), 1); // the run's error
        // Once the box is closed, the window has the focus back where it was.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCOMPARE(QApplication::focusWidget(), window->Cia);
        QCOMPARE(exits, 0);
    }

    void clickOnTheCancelButtonLeavesTheFocus()
    {
        const auto window = shownWindow();
        window->TClave->setFocus();
        QWidget* focusAtClose = nullptr;
        // The focus is read inside the close handler, so it is checked both at the moment of
        // closing and after exec() returns.
        connect(window.get(), &platform::Form::OnClose, window.get(),
                [&](platform::CloseAction&) { focusAtClose = QApplication::focusWidget(); });
        // The click is posted with a zero timer so that it runs inside the event loop started on
        // the next line. exec() returns 0 once the click has closed the window and the loop has
        // ended.
        QTimer::singleShot(0, window.get(),
                           [&] { QTest::mouseClick(window->SpeedButton2, Qt::LeftButton); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(focusAtClose, window->TClave);
        QCOMPARE(QApplication::focusWidget(), window->TClave);
    }

    void tallerWindowGivesTheHeightToTheParametersBox()
    {
        const auto window = shownWindow();
        // Every visible control that is not a direct child of the window is collected, with its
        // geometry relative to its band. Both calls walk the same tree, so the two lists can be
        // compared entry by entry.
        const auto places = [&] {
            QList<QRect> result;
            for (QWidget* control : window->findChildren<QWidget*>()) {
                if (control->parentWidget() != window.get() && control->isVisibleTo(window.get()))
                    result.append(control->geometry()); // inside its band
            }
            return result;
        };
        const QList<QRect> before = places();
        // The 40 extra rows go only to GroupBox2, which grows from 41 to 81 and pushes Panel1 from
        // 203 to 243. Panel2, GroupBox1, the banner and every control inside a band keep their
        // rectangles.
        window->resize(346, 295);
        QCOMPARE(window->Panel2->geometry(), QRect(0, 0, 346, 57));
        QCOMPARE(window->GroupBox1->geometry(), QRect(0, 57, 346, 105));
        QCOMPARE(window->GroupBox2->geometry(), QRect(0, 162, 346, 81));
        QCOMPARE(window->Panel1->geometry(), QRect(0, 243, 346, 52));
        QCOMPARE(window->Panel5->geometry(), QRect(8, 98, 337, 41));
        QCOMPARE(places(), before);
    }

    void widerWindowStretchesTheBands()
    {
        const auto window = shownWindow();
        // The bands stretch to the new width of 446, but the banner, the cancel button and the
        // prefix keep their places, so nothing follows the right edge.
        window->resize(446, 255);
        QCOMPARE(window->Panel2->geometry(), QRect(0, 0, 446, 57));
        QCOMPARE(window->GroupBox1->geometry(), QRect(0, 57, 446, 105));
        QCOMPARE(window->GroupBox2->geometry(), QRect(0, 162, 446, 41));
        QCOMPARE(window->Panel1->geometry(), QRect(0, 203, 446, 52));
        QCOMPARE(window->Panel5->geometry(), QRect(8, 98, 337, 41));
        QCOMPARE(window->SpeedButton2->geometry(), QRect(237, 1, 65, 50));
        QCOMPARE(window->Pref->geometry(), QRect(300, 16, 45, 21));
    }

    void noMinimumSize()
    {
        const auto window = shownWindow();
        // A size far below the window's contents is accepted exactly, so the window sets no
        // minimum size.
        window->resize(120, 100);
        QCOMPARE(window->size(), QSize(120, 100));
    }
};

PARVELO_TEST_MAIN(TestWindow)

#include "tst_window.moc"
