/*
 * Runs a statement that returns rows as a Cursor. Open takes a transaction from the session,
 * prepares the statement, checks that it yields a cursor, sizes one row buffer from the output
 * metadata and opens the result set. Next fetches into that buffer until the rows run out, then
 * closes the rows, frees the statement and commits through the session. Each query registers with
 * its connection when built and unregisters when destroyed, so disconnect can close it. Close
 * drops the Cursor, whose handles end what is still open: the rows are closed, the statement freed
 * and the transaction rolled back.
 */
#include "sqlquery.h"

#include "asciitext.h"
#include "firebirdclient.h"
#include "session.h"
#include "sqlconnection.h"

#include <algorithm>

namespace data {

using Firebird::CheckStatusWrapper;

struct SqlQuery::Cursor {
    explicit Cursor(Session& session)
        : session(session),
          transaction(session.master(), &Firebird::ITransaction::rollback<CheckStatusWrapper>),
          statement(session.master(), &Firebird::IStatement::free<CheckStatusWrapper>),
          rows(session.master(), &Firebird::IResultSet::close<CheckStatusWrapper>),
          status(session.master())
    {
    }

    Session& session;
    // Dropped in reverse order: the rows, the statement, then the transaction (rolled back
    // unless committed).
    firebird::Handle<Firebird::ITransaction> transaction;
    firebird::Handle<Firebird::IStatement> statement;
    firebird::Handle<Firebird::IResultSet> rows;
    std::vector<unsigned char> row;
    // The status of the fetches: one for the cursor's life, since a status of the client is an
    // allocation and a cursor may fetch millions of rows.
    firebird::Status status;
};

SqlQuery::SqlQuery(SqlConnection& connection) : SQLConnection(connection)
{
    SQLConnection.dataSets_.push_back(this);
}

SqlQuery::~SqlQuery()
{
    Close();
    auto& dataSets = SQLConnection.dataSets_;
    dataSets.erase(std::remove(dataSets.begin(), dataSets.end(), this), dataSets.end());
}

void SqlQuery::SetSQL(const std::string& text)
{
    // Leading blanks are dropped; the text is otherwise passed to prepare unchanged.
    sql_ = TrimLeft(text);
}

void SqlQuery::Open()
{
    if (cursor_)
        return;
    Session& session = SQLConnection.session();
    Firebird::IMaster* master = session.master();
    // Built locally and moved into cursor_ only after every step succeeds; if a step raises, the
    // local cursor is dropped and its handles end what was opened, which leaves the query closed.
    auto cursor = std::make_unique<Cursor>(session);
    firebird::Guarded(master, [&] {
        firebird::Status status(master);
        cursor->transaction.reset(session.begin());
        cursor->statement.reset(session.attachment()->prepare(
            &status, cursor->transaction.get(), static_cast<unsigned>(sql_.size()), sql_.data(),
            session.dialect(), Firebird::IStatement::PREPARE_PREFETCH_METADATA));
        // A statement without a result set, such as an INSERT, is refused. The DatabaseError is
        // not an FbException, so it passes through Guarded unchanged.
        if (!(cursor->statement->getFlags(&status) & Firebird::IStatement::FLAG_HAS_CURSOR))
            throw DatabaseError("Cursor not returned from Query");
        const firebird::Reference<Firebird::IMessageMetadata> output(
            cursor->statement->getOutputMetadata(&status));
        // Clamped to at least one byte, so that row.data() is a valid pointer even for a
        // zero-length message.
        cursor->row.resize(std::max(output->getMessageLength(&status), 1u));
        cursor->rows.reset(cursor->statement->openCursor(&status, cursor->transaction.get(),
                                                         nullptr, nullptr, output.get(), 0));
    });
    cursor_ = std::move(cursor);
}

bool SqlQuery::Next()
{
    // After the last row the rows handle is empty, so later calls return false without touching
    // the client. cursor_ stays set, and Active remains true until Close.
    if (!cursor_ || !cursor_->rows)
        return false;
    Cursor& cursor = *cursor_;
    Firebird::IMaster* master = cursor.session.master();
    return firebird::Guarded(master, [&] {
        firebird::Status& status = cursor.status;
        // Any result other than RESULT_OK ends the rows.
        if (cursor.rows->fetchNext(&status, cursor.row.data()) == Firebird::IStatus::RESULT_OK)
            return true;
        // Each handle is taken only after its own ender succeeds; if a step raises, the handles
        // not yet taken are ended when the cursor is dropped.
        cursor.rows->close(&status);
        cursor.rows.take();
        cursor.statement->free(&status);
        cursor.statement.take();
        // With commit retaining the session keeps this transaction for the next begin(), so the
        // cursor must give it up rather than end it.
        cursor.session.commit(cursor.transaction.get());
        cursor.transaction.take();
        return false;
    });
}

void SqlQuery::Close()
{
    cursor_.reset();
}

} // namespace data
