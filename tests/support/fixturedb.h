#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Company databases made fresh for a test, laid out as an installation holds them:
// <root>/datos/<company>/brontel.fdb, with sample cash sales and a stand-in for the posting
// procedure contado_kolbra_nit(fecha_ini, fecha_fin, prefijo), all three VARCHAR.
//
// On the test run's own Firebird server (127.0.0.1, at the port of PARVELO_FIREBIRD_PORT; it runs
// as the test's user), SYSDBA logs in with the password of the client's environment
// (ISC_USER/ISC_PASSWORD). The folder, in the temporary folder of the run, and everything in it
// go when the fixture is dropped.
namespace fixture {

// The test run's Firebird server: its port, and the beginning of a location on it,
// "127.0.0.1/<port>:". Throws when the run started no server (the tests run under scripts/test).
std::uint16_t serverPort();
std::string serverPrefix();

enum class Engine { Server, Embedded };

enum class Procedure {
    // Records the three texts it received in LLAMADAS, posts every unposted cash sale whose
    // document starts with the prefix to JOURNAL and returns one row per posted document.
    Posting,
    // Records the three texts and returns no row.
    NoRows,
    // Raises the exception POSTING_FAILED with the text of failureText.
    Raising,
    // Returns manyRows rows of about a kilobyte each, posting nothing.
    ManyRows,
};

// The message of the exception that the Raising procedure raises.
extern const char* const failureText;

// The cash sales of the sample data whose documents start with "AB": AB-0001 and AB-0002.
extern const std::vector<std::string> abDocuments;

struct Call {
    std::string fechaIni, fechaFin, prefijo;
};

class FixtureDb {
public:
    FixtureDb(Engine engine, Procedure procedure, const std::string& company = "01",
              int manyRows = 0);
    ~FixtureDb();
    FixtureDb(const FixtureDb&) = delete;
    FixtureDb& operator=(const FixtureDb&) = delete;

    // The server entry of the installation: "127.0.0.1/<port>:<root>" on the server, "<root>"
    // for the embedded engine.
    const std::string& serverEntry() const { return serverEntry_; }
    // The database location as the program builds it: server entry + "/datos/" + company +
    // "/brontel.fdb".
    const std::string& location() const { return location_; }
    // The database file on disk.
    const std::string& file() const { return file_; }

    // Runs a statement that yields rows on a connection of the fixture's own, committed, and
    // returns every row with every value as text (a null as the empty text).
    std::vector<std::vector<std::string>> query(const std::string& sql) const;
    // Runs a statement without rows on a connection of the fixture's own, committed.
    void execute(const std::string& sql) const;

    // Puts another stand-in in the place of the posting procedure.
    void setProcedure(Procedure kind, int manyRows = 0) const;

    // The calls of the posting procedure that were committed, in order.
    std::vector<Call> calls() const;
    // The documents posted to the journal, in order.
    std::vector<std::string> journal() const;
    // Transactions of attachments to this database other than the one asking (user attachments
    // only), counted on a connection of the fixture's own.
    int foreignTransactions() const;

private:
    std::string root_;
    std::string serverEntry_;
    std::string location_;
    std::string file_;
};

} // namespace fixture
