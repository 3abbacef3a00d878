#pragma once

#include <memory>
#include <string>

namespace data {

class SqlConnection;

// A query on a connection (the window's `SQLQuery1`): runs one statement that yields rows, in
// a transaction of its own that is committed once every row has been fetched.
class SqlQuery {
public:
    explicit SqlQuery(SqlConnection& connection);
    ~SqlQuery();
    SqlQuery(const SqlQuery&) = delete;
    SqlQuery& operator=(const SqlQuery&) = delete;

    SqlConnection& SQLConnection;

    // The statement, held with leading blanks dropped.
    void SetSQL(const std::string& text);
    const std::string& SQL() const { return sql_; }

    // Connects first when the connection is closed, then prepares and executes the statement.
    // Raises DatabaseError on failure ("Cursor not returned from Query" for a statement that
    // yields no result set), leaving the query closed. Nothing when open.
    void Open();
    // Fetches the next row into the query's one row buffer; at the end of the rows commits the
    // statement's work and returns false.
    bool Next();
    // Releases the cursor; the work of a statement whose rows were not all fetched is rolled
    // back. Nothing when closed; raises nothing.
    void Close();
    bool Active() const { return cursor_ != nullptr; }

private:
    struct Cursor;

    std::string sql_;
    std::unique_ptr<Cursor> cursor_;
};

} // namespace data
