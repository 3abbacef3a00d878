#pragma once

#include "params.h"

#include <memory>
#include <string>
#include <vector>

namespace data {

class Session;
class SqlQuery;

// The settings that a window description stores for a connection.
struct ConnectionSettings {
    std::string ConnectionName;
    std::string DriverName;
    std::string GetDriverFunc;   // the driver library's entry function
    std::string LibraryName;     // the driver library
    std::string VendorLib;       // the database client library, handed to the driver
    bool LoginPrompt = false;    // no login dialog is ever shown
    data::Params Params;
};

// A connection to a Firebird database (the window's `Brontel`). It is built with its stored
// settings and is not connected; connecting loads the Firebird client library on first use.
//
// The driver library is built in: it answers to the name "dbexpint.dll" with the entry function
// "getSQLDriverINTERBASE", and maps the client library name "GDS32.DLL" to libfbclient.so.2.
// A location with a host prefix ("host:/path", "host/port:/path") goes to that server; one
// without opens the file with the embedded engine.
class SqlConnection : public ConnectionSettings {
public:
    explicit SqlConnection(ConnectionSettings stored = {});
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    bool Connected() const;
    // true: the connect road (nothing when already connected; raises DatabaseError on failure,
    // leaving the connection closed). false: closes every dataset on the connection and
    // disconnects (nothing when closed; raises nothing).
    void SetConnected(bool value);

private:
    friend class SqlQuery;

    // The open session, connected first when the connection is closed.
    Session& session();
    void connect();
    void disconnect();

    std::unique_ptr<Session> session_;
    std::vector<SqlQuery*> dataSets_;
};

} // namespace data
