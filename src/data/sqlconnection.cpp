/*
 * Connects a SqlConnection to Firebird. connect checks the stored settings in a fixed order and
 * accepts only the built-in driver's library and entry function. It maps the stored client library
 * name to the platform's, loads that library through firebird::Master, and opens a Session with
 * options read from the parameter list. Queries reach the session through session(), which
 * connects on demand. disconnect closes every registered query before dropping the session,
 * because a query's cursor refers to it.
 */
#include "sqlconnection.h"

#include "asciitext.h"
#include "connectoptions.h"
#include "databaseerror.h"
#include "firebirdclient.h"
#include "session.h"
#include "sqlquery.h"

#include <QCursor>
#include <QGuiApplication>
#include <algorithm>

namespace data {
namespace {

// The built-in driver library and its entry function.
constexpr const char* driverLibrary = "dbexpint.dll";
constexpr const char* driverFunction = "getSQLDriverINTERBASE";
// The client library name that the stored settings carry, and the platform's library for it.
constexpr const char* storedClientLibrary = "gds32.dll";
constexpr const char* clientLibrary = "libfbclient.so.2";

// The wait pointer for the life of the object, where there is a pointer to show.
class WaitCursor {
public:
    // The cast is null when the application object has no GUI or does not exist, and then no
    // pointer is set or restored.
    WaitCursor() : shown_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    {
        if (shown_)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (shown_)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool shown_;
};

} // namespace

SqlConnection::SqlConnection(ConnectionSettings stored) : ConnectionSettings(std::move(stored))
{
}

SqlConnection::~SqlConnection()
{
    disconnect();
}

bool SqlConnection::Connected() const
{
    return session_ != nullptr;
}

void SqlConnection::SetConnected(bool value)
{
    if (value == Connected())
        return;
    if (value)
        connect();
    else
        disconnect();
}

Session& SqlConnection::session()
{
    if (!session_)
        connect();
    return *session_;
}

void SqlConnection::connect()
{
    WaitCursor wait;
    // The checks run in this order, so the first failing one names the error.
    if (DriverName.empty())
        throw DatabaseError("Missing Driver Name");
    if (LibraryName.empty() || VendorLib.empty())
        throw DatabaseError("DLL/Shared Library Name not Set");
    if (Params.Value("Database").empty())
        throw DatabaseError("Missing Database property");

    const std::string library = Trim(LibraryName);
    // Only the library name is trimmed and lowercased, so "DBEXPINT.DLL " passes; the entry
    // function must match exactly, case included.
    if (LowerAscii(library) != driverLibrary)
        throw DatabaseError("Unable to Load " + library);
    if (GetDriverFunc != driverFunction)
        throw DatabaseError("Unable to Find Procedure " + GetDriverFunc);
    // "GDS32.DLL" in any case becomes libfbclient.so.2; any other name goes to dlopen unchanged.
    Firebird::IMaster* master = firebird::Master(
        LowerAscii(VendorLib) == storedClientLibrary ? std::string(clientLibrary) : VendorLib);

    // session_ is assigned only once Session's constructor succeeds; on failure it stays null and
    // the connection stays closed.
    session_ = std::make_unique<Session>(master, ReadConnectOptions(Params, DriverName));
}

void SqlConnection::disconnect()
{
    // Queries are closed first, since dropping the session detaches the attachment that their
    // cursors still use.
    for (SqlQuery* dataSet : dataSets_)
        dataSet->Close();
    session_.reset();
}

} // namespace data
