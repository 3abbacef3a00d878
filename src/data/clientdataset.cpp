/*
 * ClientDataSet holds a statement; Open has the provider put it on the query, open it, count every
 * row by stepping to the end and close it, keeping only the count and an active flag. Open while
 * active does nothing, so new command text needs a Close first.
 */
#include "clientdataset.h"

#include "databaseerror.h"

namespace data {

DataSetProvider::DataSetProvider(SqlQuery& dataSet) : DataSet(dataSet)
{
}

std::size_t DataSetProvider::GetRecords(const std::string& commandText)
{
    // An empty command text leaves whatever SQL the query already holds.
    if (!commandText.empty()) {
        if (!AllowCommandText)
            throw DatabaseError("CommandText changes are not allowed");
        DataSet.SetSQL(commandText);
    }
    if (DataSet.SQL().empty())
        throw DatabaseError("No SQL statement available");
    try {
        DataSet.Open();
        std::size_t count = 0;
        while (DataSet.Next())
            ++count;
        DataSet.Close();
        return count;
    } catch (...) {
        DataSet.Close();
        throw;
    }
}

ClientDataSet::ClientDataSet(DataSetProvider& provider) : provider_(provider)
{
}

void ClientDataSet::Close()
{
    active_ = false;
    recordCount_ = 0;
}

void ClientDataSet::SetCommandText(const std::string& text)
{
    commandText_ = text;
}

void ClientDataSet::Open()
{
    if (active_)
        return;
    recordCount_ = provider_.GetRecords(commandText_);
    active_ = true;
}

} // namespace data
