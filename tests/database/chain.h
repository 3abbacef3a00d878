#pragma once

// The data chain as the posting window holds it, on a database of the tests' choosing.

#include "data/clientdataset.h"
#include "data/sqlconnection.h"
#include "prvelonit.h"

#include <string>

// The settings that the window stores for its connection, but for the database.
inline data::ConnectionSettings settings(const std::string& database)
{
    data::ConnectionSettings stored = Tfparvelo::StoredBrontel();
    stored.Params.SetValue("Database", database);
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
