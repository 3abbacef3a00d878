#pragma once

#include "params.h"

#include <string>

namespace data {

// The connection to a company database (the window's `Brontel`). It is built with its stored
// settings and is not connected; connecting loads the Firebird client library on first use.
class SqlConnection {
public:
    SqlConnection();
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    std::string ConnectionName;
    std::string DriverName;
    std::string GetDriverFunc;
    std::string LibraryName;
    std::string VendorLib;
    bool LoginPrompt = false;
    data::Params Params;

    bool Connected() const;
    // true: the connect road (nothing when already connected; raises the data layer's error on
    // failure, leaving the connection closed). false: closes every dataset on the connection
    // and disconnects (nothing when closed; raises nothing).
    void SetConnected(bool value);
};

} // namespace data
