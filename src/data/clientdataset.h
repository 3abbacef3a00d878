#pragma once

#include <string>

namespace data {

class SqlConnection;

// The query on a connection (the window's `SQLQuery1`): runs the text that its provider hands it.
class SqlQuery {
public:
    explicit SqlQuery(SqlConnection& connection);
    SqlConnection& SQLConnection;
};

// The provider over a query (the window's `PRepArticulos`); it lets a client send the statement.
class DataSetProvider {
public:
    explicit DataSetProvider(SqlQuery& dataSet);
    SqlQuery& DataSet;
    bool AllowCommandText = true;
};

// The client dataset on a provider (the window's `CRepArticulos`): its command text is the
// statement to run; opening it runs the statement to the end of its rows.
class ClientDataSet {
public:
    explicit ClientDataSet(DataSetProvider& provider);

    void Close();                                   // nothing when closed
    void SetCommandText(const std::string& text);   // while closed
    const std::string& CommandText() const;
    void Open();                                    // raises the data layer's error on failure
    bool Active() const;
    bool IsEmpty() const;                           // true when closed or holding no row
};

} // namespace data
