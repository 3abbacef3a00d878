#pragma once

// The data chain as the posting window holds it, on a database of the tests' choosing.

#include "data/clientdataset.h"
#include "data/sqlconnection.h"

#include <string>

// The settings that the window stores for its connection, but for the database, and the user
// of the client's environment (ISC_USER/ISC_PASSWORD).
inline data::ConnectionSettings settings(const std::string& database)
{
    data::ConnectionSettings stored;
    stored.ConnectionName = "Brontel";
    stored.DriverName = "Interbase";
    stored.GetDriverFunc = "getSQLDriverINTERBASE";
    stored.LibraryName = "dbexpint.dll";
    stored.VendorLib = "GDS32.DLL";
    stored.Params = {"DriverName=Interbase", "BlobSize=-1", "CommitRetain=False",
                     "Database=" + database, "SQLDialect=3",
                     "Interbase TransIsolation=ReadCommited", "WaitOnLocks=True"};
    return stored;
}

struct Chain {
    explicit Chain(const std::string& database) : connection(settings(database)) {}

    data::SqlConnection connection;
    data::SqlQuery query{connection};
    data::DataSetProvider provider{query};
    data::ClientDataSet dataSet{provider};

    // Closes the client dataset, sets the statement and opens it, as the posting run does.
    void run(const std::string& statement)
    {
        dataSet.Close();
        dataSet.SetCommandText(statement);
        dataSet.Open();
    }
};
