#include "prvelonit.h"

Tfparvelo* fparvelo = nullptr;

Tfparvelo::Tfparvelo(QWidget* parent) : platform::Form(parent)
{
    setupUi(this);
}

void Tfparvelo::SpeedButton3Click()
{
}

void Tfparvelo::FormCreate()
{
}

void Tfparvelo::FormClose(platform::CloseAction& Action)
{
    Action = platform::CloseAction::caFree;
}

void Tfparvelo::FormKeyDown(std::uint16_t& Key, platform::ShiftState Shift)
{
    (void)Key;
    (void)Shift;
}

void Tfparvelo::SpeedButton2Click()
{
    close();
}

std::string Tfparvelo::diraplicacion()
{
    return {};
}

void Tfparvelo::CiaExit()
{
}
