#pragma once

#include "sqlquery.h"

#include <cstddef>
#include <string>

namespace data {

// The provider over a query (the window's `PRepArticulos`); it lets a client send the statement.
class DataSetProvider {
public:
    explicit DataSetProvider(SqlQuery& dataSet);

    SqlQuery& DataSet;
    bool AllowCommandText = true;

    // Runs the command text on the query and fetches every row of its result; returns how many
    // rows came back. The query is closed again afterwards, also when anything fails.
    std::size_t GetRecords(const std::string& commandText);
};

// The client dataset on a provider (the window's `CRepArticulos`): its command text is the
// statement to run; opening it runs the statement to the end of its rows. Of the rows it keeps
// only whether there were any.
class ClientDataSet {
public:
    explicit ClientDataSet(DataSetProvider& provider);

    void Close();                                   // nothing when closed
    void SetCommandText(const std::string& text);   // while closed
    const std::string& CommandText() const { return commandText_; }
    void Open();                                    // raises the data layer's error on failure
    bool Active() const { return active_; }
    bool IsEmpty() const { return !active_ || recordCount_ == 0; }

private:
    DataSetProvider& provider_;
    std::string commandText_;
    bool active_ = false;
    std::size_t recordCount_ = 0;
};

} // namespace data
