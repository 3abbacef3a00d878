#include "prvelonit.h"

#include "platform/application.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/text.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <cstdint>

Tfparvelo* fparvelo = nullptr;

Tfparvelo::Tfparvelo(QWidget* parent) : platform::Form(parent)
{
    setupUi(this);
    // What the window description cannot hold: the labels size themselves to their captions;
    // the banner lies over every other child of the window; the stored date-time of the pickers
    // (37641.280825) has milliseconds; the first tab stop has the focus when the window first
    // becomes active.
    for (QLabel* Etiqueta : {Label4, Label5, Label6, Label7, Label8, Label9, Label10})
        Etiqueta->adjustSize();
    Panel5->raise();
    const QDateTime Guardada(QDate(2003, 1, 20), QTime(6, 44, 23, 280));
    EFecIni->setDateTime(Guardada);
    EFecFin->setDateTime(Guardada);
    EFecIni->setFocus();
}

data::ConnectionSettings Tfparvelo::StoredBrontel()
{
    data::ConnectionSettings Brontel;
    Brontel.ConnectionName = "Brontel";
    Brontel.DriverName = "Interbase";
    Brontel.GetDriverFunc = "getSQLDriverINTERBASE";
    Brontel.LibraryName = "dbexpint.dll";
    Brontel.VendorLib = "GDS32.DLL";
    Brontel.LoginPrompt = false;
    // No password: a connection made before the user gave one takes the installation's, the
    // Firebird client's ISC_PASSWORD (the embedded engine needs none).
    Brontel.Params = {
        "DriverName=Interbase",
        "BlobSize=-1",
        "CommitRetain=False",
        "Database=/var/lib/firebird/3.0/data/brontel.fdb",
        "ErrorResourceFile=",
        "LocaleCode=0000",
        "Password=",
        "RoleName=RoleName",
        "ServerCharSet=",
        "SQLDialect=3",
        "Interbase TransIsolation=ReadCommited",
        "User_Name=sysdba",
        "WaitOnLocks=True",
    };
    return Brontel;
}

void Tfparvelo::SpeedButton3Click()
{
    Panel5->setText(platform::fromAnsi("Generando informe. espere un momento..."));
    Panel5->show();
    // A child just shown is only queued for painting; the window's repaint must take it along.
    Panel5->update();
    repaint();
    const std::string Desde = platform::DateToStr(EFecIni->date());
    const std::string Hasta = platform::DateToStr(EFecFin->date());
    const std::string Prefijo = platform::toAnsi(Pref->text());
    const std::string Query = "select * from contado_kolbra_nit(" + platform::QuotedStr(Desde) +
                              ", " + platform::QuotedStr(Hasta) + ", " +
                              platform::QuotedStr(Prefijo) + ")";
    CRepArticulos.Close();
    CRepArticulos.SetCommandText(Query);
    CRepArticulos.Open();
    Panel5->hide();
    repaint();
    if (CRepArticulos.IsEmpty())
        platform::ShowMessage("No se pudo contabilizar las facturas.");
    CRepArticulos.Close();
    close();
}

void Tfparvelo::FormCreate()
{
    Lista.clear();
    const std::string NomArch = diraplicacion() + "\\SERVIDORES.cfg";
    {
        // The file is closed at the end of this block, also when the reading raises.
        const platform::FileHandle Arch(platform::FileOpen(NomArch));
        if (Arch > 0) {
            const std::int64_t Long = platform::FileSeek(Arch, 0, 2);
            platform::FileSeek(Arch, 0, 0);
            // The file's bytes one by one, read from it a block at a time, no further than the
            // size just taken.
            platform::FileReader Buffer(Arch, Long);
            // The line gathered so far. It keeps a line of any length whole: the format allows
            // 255 bytes, and a longer line is neither cut nor allowed to overrun.
            std::string Dato;
            char Byte = 0;
            for (std::int64_t i = 0; i < Long; ++i) {
                // A file that ends early (cut short while being read) gives no more lines.
                if (Buffer.Read(Byte) < 1)
                    break;
                if (Byte == '\r' || Byte == '\n') {
                    Lista.push_back(Dato.substr(0, Dato.find('\0')));
                    Dato.clear();
                    // A CR takes the byte after it along, whatever it is.
                    if (Byte == '\r') {
                        Buffer.Read(Byte);
                        ++i;
                    }
                } else {
                    Dato += Byte;
                }
            }
        }
    }
    Servidor->clear();
    for (const std::string& Entrada : Lista)
        Servidor->addItem(platform::fromAnsi(Entrada));
    Servidor->setCurrentIndex(0);
    // The list drops down as wide as its widest entry, with room for its scroll bar when it has
    // one, and shows every entry whole; the closed box keeps its size.
    QAbstractItemView* Desplegable = Servidor->view();
    Desplegable->setTextElideMode(Qt::ElideNone);
    const bool Desplaza = Servidor->count() > Servidor->maxVisibleItems();
    Desplegable->setMinimumWidth(
        Desplegable->sizeHintForColumn(0) + 2 * Desplegable->frameWidth() +
        (Desplaza ? Desplegable->verticalScrollBar()->sizeHint().width() : 0));
}

void Tfparvelo::FormClose(platform::CloseAction& Action)
{
    CRepArticulos.Close();
    Action = platform::CloseAction::caFree;
}

void Tfparvelo::FormKeyDown(std::uint16_t& Key, platform::ShiftState Shift)
{
    if (Shift.alt)
        return;
    if (Shift.ctrl)
        return;
    if (Shift.shift)
        return;
    if (Key == platform::VK_F2)
        SpeedButton3Click();
    if (Key == platform::VK_ESCAPE)
        SpeedButton2Click();
}

void Tfparvelo::SpeedButton2Click()
{
    close();
}

std::string Tfparvelo::diraplicacion()
{
    std::string Result;
    platform::TRegistry Reg(platform::KEY_READ);
    Reg.SetRootKey(platform::HKEY_LOCAL_MACHINE);
    if (Reg.OpenKey("\\Software\\Talvek\\Brontel2018"))
        Result = Reg.ReadString("Directorio");
    else
        platform::ShowMessage(
            "No se encontr\xF3 la Clave HKEY_LOCAL_MACHINE\\Software\\Talvek\\Brontel2018\\Directorio");
    return Result;
}

void Tfparvelo::CiaExit()
{
    if (platform::toAnsi(Cia->text()).empty())
        return;
    if (platform::toAnsi(Tusua->text()).empty())
        return;
    if (platform::toAnsi(TClave->text()).empty())
        return;
    Panel5->setText(platform::fromAnsi("Conectando a la base de datos " +
                                       platform::toAnsi(Cia->text()) + " ..."));
    Panel5->show();
    // Connecting blocks the window: the banner is drawn now, before the wait. A repaint of the
    // window leaves out an opaque control shown just now unless that control asks to be drawn.
    Panel5->update();
    repaint();
    Brontel.SetConnected(false);
    Brontel.Params.SetValue("Database", platform::toAnsi(Servidor->currentText()) + "/datos/" +
                                            platform::toAnsi(Cia->text()) + "/brontel.fdb");
    Brontel.Params.SetValue("User_Name", platform::toAnsi(Tusua->text()));
    Brontel.Params.SetValue("password", platform::toAnsi(TClave->text()));
    Brontel.SetConnected(true);
    // A picker's date becomes today; the time of day that it holds stays.
    EFecIni->setDate(QDate::currentDate());
    EFecFin->setDate(QDate::currentDate());
    Panel5->hide();
    // The focus is on its way out of the company field; this move is the last one.
    EFecIni->setFocus();
    SpeedButton3->setEnabled(true);
}
