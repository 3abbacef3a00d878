// The open road of the client dataset over the real Firebird server: rows or none, what is
// committed and when, the transaction options, the errors, and memory with many rows.
#include "chain.h"
#include "data/databaseerror.h"
#include "support/fixturedb.h"

#include <QTest>
#include <sys/resource.h>

using fixture::Engine;
using fixture::FixtureDb;
using fixture::Procedure;

namespace {

const std::string posting = "select * from contado_kolbra_nit('01/03/2024', '31/03/2024', 'AB')";

// The message of the data layer's error that the statement raises, or nothing.
QString errorOf(Chain& chain, const std::string& statement)
{
    try {
        chain.run(statement);
    } catch (const data::DatabaseError& error) {
        return QString::fromStdString(error.message());
    }
    return {};
}

long peakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

class TestDataSet : public QObject {
    Q_OBJECT

private slots:
    void postsAndCommits()
    {
        FixtureDb db(Engine::Server, Procedure::Posting);
        Chain chain(db.location());
        QVERIFY(chain.dataSet.IsEmpty()); // closed counts as empty
        chain.run(posting);               // connects first
        QVERIFY(chain.connection.Connected());
        QVERIFY(chain.dataSet.Active());
        QVERIFY(!chain.dataSet.IsEmpty());
        QVERIFY(!chain.query.Active());
        // Committed and ended: another connection sees the posting, no transaction is left.
        QCOMPARE(db.journal(), fixture::abDocuments);
        QCOMPARE(db.foreignTransactions(), 0);

        chain.dataSet.Open(); // open already: nothing runs
        QCOMPARE(db.calls().size(), size_t(1));

        chain.run(posting); // everything posted already: no row
        QVERIFY(chain.dataSet.Active());
        QVERIFY(chain.dataSet.IsEmpty());
        QCOMPARE(db.calls().size(), size_t(2));
        chain.dataSet.Close();
        chain.dataSet.Close(); // closed already: nothing
        QVERIFY(!chain.dataSet.Active());
        QVERIFY(chain.connection.Connected()); // the connection stays open
    }

    void failedOpenRollsBack_data()
    {
        QTest::addColumn<int>("procedure");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("message"); // its beginning
        QTest::addColumn<QString>("detail");  // a part of it

        QTest::newRow("the procedure raises")
            << int(Procedure::Raising) << QString::fromStdString(posting)
            << "SQL Server Error: exception " << fixture::failureText;
        QTest::newRow("rejected at preparation")
            << int(Procedure::Posting) << "select * from no_such_table"
            << "SQL Server Error: Dynamic SQL Error\n-SQL error code = -204\n"
            << "NO_SUCH_TABLE";
        QTest::newRow("no result set")
            << int(Procedure::Posting)
            << "execute procedure contado_kolbra_nit('a', 'b', 'AB')"
            << "Cursor not returned from Query" << "";
        QTest::newRow("no result set, leading blanks")
            << int(Procedure::Posting) << " \r\n\tdelete from journal"
            << "Cursor not returned from Query" << "";
    }

    void failedOpenRollsBack()
    {
        QFETCH(int, procedure);
        QFETCH(QString, statement);
        QFETCH(QString, message);
        QFETCH(QString, detail);
        FixtureDb db(Engine::Server, Procedure(procedure));
        db.execute("insert into journal (documento, valor) values ('XX-0001', 1)");
        Chain chain(db.location());

        const QString raised = errorOf(chain, statement.toStdString());
        QVERIFY2(raised.startsWith(message) && raised.contains(detail), qPrintable(raised));
        QVERIFY(!chain.dataSet.Active());
        QVERIFY(!chain.query.Active());
        QVERIFY(chain.connection.Connected());
        // Nothing of the statement stays: no call recorded, nothing posted or deleted.
        QCOMPARE(db.calls().size(), size_t(0));
        QCOMPARE(db.journal(), std::vector<std::string>{"XX-0001"});
        QCOMPARE(db.foreignTransactions(), 0);
    }

    void openAfterFailedConnectTriesAgain()
    {
        FixtureDb db(Engine::Server, Procedure::Posting);
        Chain chain(db.location());
        chain.connection.Params.SetValue("Password", "not-the-password");
        QVERIFY(errorOf(chain, posting).startsWith("SQL Server Error: Your user name and password"));
        QVERIFY(!chain.connection.Connected());
        chain.connection.Params.SetValue("Password", "");
        chain.run(posting);
        QVERIFY(!chain.dataSet.IsEmpty());
    }

    void disconnectClosesTheQuery()
    {
        FixtureDb db(Engine::Server, Procedure::Posting);
        Chain chain(db.location());
        chain.query.SetSQL(posting);
        chain.query.Open();
        QVERIFY(chain.query.Next()); // one document posted, its row fetched, the rest not
        chain.connection.SetConnected(false);
        QVERIFY(!chain.query.Active());
        QVERIFY(!chain.connection.Connected());
        // The rows were not all fetched: the statement's work is undone.
        QCOMPARE(db.journal(), std::vector<std::string>{});
        QCOMPARE(db.query("select count(*) from mon$attachments where mon$system_flag = 0")
                     .at(0)
                     .at(0),
                 std::string("1"));
    }

    // With commit retaining the work is committed and the transaction goes on, so its options
    // are visible to another connection; it ends with the connection.
    void transactionOptions_data()
    {
        QTest::addColumn<QString>("isolation");
        QTest::addColumn<QString>("waitOnLocks");
        QTest::addColumn<QString>("isolationMode"); // MON$ISOLATION_MODE
        QTest::addColumn<QString>("lockTimeout");   // MON$LOCK_TIMEOUT

        QTest::newRow("stored") << "ReadCommited" << "True" << "2" << "-1";
        QTest::newRow("repeatable read, no wait") << "RepeatableRead" << "False" << "1" << "0";
        QTest::newRow("dirty read") << "dirtyread" << " true " << "2" << "-1";
        QTest::newRow("absent") << "" << "" << "2" << "-1";
    }

    void transactionOptions()
    {
        QFETCH(QString, isolation);
        QFETCH(QString, waitOnLocks);
        QFETCH(QString, isolationMode);
        QFETCH(QString, lockTimeout);
        FixtureDb db(Engine::Server, Procedure::Posting);
        Chain chain(db.location());
        chain.connection.Params.SetValue("CommitRetain", "True");
        chain.connection.Params.SetValue("Interbase TransIsolation", isolation.toStdString());
        chain.connection.Params.SetValue("WaitOnLocks", waitOnLocks.toStdString());

        chain.run(posting);
        QCOMPARE(db.journal(), fixture::abDocuments);
        const auto transactions = db.query(
            "select t.mon$isolation_mode, t.mon$lock_timeout from mon$transactions t"
            " join mon$attachments a on a.mon$attachment_id = t.mon$attachment_id"
            " where a.mon$attachment_id <> current_connection and a.mon$system_flag = 0");
        QCOMPARE(transactions.size(), size_t(1));
        QCOMPARE(QString::fromStdString(transactions[0][0]), isolationMode);
        QCOMPARE(QString::fromStdString(transactions[0][1]), lockTimeout);

        chain.run(posting); // the retained transaction serves the next statement
        QCOMPARE(db.calls().size(), size_t(2));
        chain.connection.SetConnected(false);
        QCOMPARE(db.foreignTransactions(), 0);
        QCOMPARE(db.calls().size(), size_t(2));
    }

    void embeddedEngine()
    {
        FixtureDb db(Engine::Embedded, Procedure::Posting);
        Chain chain(db.location());
        chain.run(posting);
        QVERIFY(!chain.dataSet.IsEmpty());
        chain.connection.SetConnected(false);
        QCOMPARE(db.journal(), fixture::abDocuments);
    }

    // Every row is fetched, and none is kept: memory does not grow with the rows.
    void manyRowsInFlatMemory()
    {
        const int rows = 60000; // about 60 MB of row data
        FixtureDb db(Engine::Server, Procedure::ManyRows, "01", rows);
        Chain chain(db.location());
        chain.run("select first 10 * from contado_kolbra_nit('', '', '')"); // connects, warms up
        const long before = peakResidentKilobytes();
        chain.run("select * from contado_kolbra_nit('', '', '')");
        const long grown = peakResidentKilobytes() - before;
        QVERIFY(!chain.dataSet.IsEmpty());
        QVERIFY2(grown < 20 * 1024, qPrintable(QString("grew by %1 kB").arg(grown)));
    }
};

QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
