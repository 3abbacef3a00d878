#pragma once

#include "data/clientdataset.h"
#include "data/sqlconnection.h"
#include "platform/form.h"
#include "ui_prvelonit.h"

#include <string>
#include <vector>

// The posting window: books to accounting the daily cash sales of a point of sale for a period
// and an invoice prefix. Its controls are the members that the window description declares.
class Tfparvelo : public platform::Form, public Ui::Tfparvelo {
    Q_OBJECT
public:
    explicit Tfparvelo(QWidget* parent = nullptr);

    // The product's installation directory, as the registry holds it.
    std::string diraplicacion();

    // The settings that the window stores for its connection.
    static data::ConnectionSettings StoredBrontel();

    // The data chain through which the posting reaches the company database, built with the
    // settings that the window stores for it.
    data::SqlConnection Brontel{StoredBrontel()};
    data::SqlQuery SQLQuery1{Brontel};
    data::DataSetProvider PRepArticulos{SQLQuery1};
    data::ClientDataSet CRepArticulos{PRepArticulos};

public slots:
    void SpeedButton3Click();
    void FormCreate();
    void FormClose(platform::CloseAction& Action);
    void FormKeyDown(std::uint16_t& Key, platform::ShiftState Shift);
    void SpeedButton2Click();
    void CiaExit();

private:
    // The server entries, one per line of the server list file, as its Windows-1252 bytes.
    std::vector<std::string> Lista;
};

// The single window of the program.
extern Tfparvelo* fparvelo;
