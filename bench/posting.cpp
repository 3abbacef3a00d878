// One posting round trip through the project's data layer, as the posting window makes it:
// connect with the user's values, run the posting statement through the client dataset (every
// row fetched, then committed), disconnect.
//
//   bench_posting <database location> <rows>
//
// The user name and password are the Firebird client's ISC_USER and ISC_PASSWORD, typed in as a
// user would type them. The fixture procedure returns as many rows as its prefix argument says.
// Prints "<seconds> <peak resident kB>"; exits with 1 when the result was empty.
#include "measure.h"

#include "data/clientdataset.h"
#include "data/databaseerror.h"
#include "data/sqlconnection.h"
#include "platform/text.h"
#include "prvelonit.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <database location> <rows>\n", argv[0]);
        return 2;
    }
    const std::string statement = "select * from contado_kolbra_nit(" +
                                  platform::QuotedStr("1/03/24") + ", " +
                                  platform::QuotedStr("31/03/24") + ", " +
                                  platform::QuotedStr(argv[2]) + ")";

    data::SqlConnection Brontel(Tfparvelo::StoredBrontel());
    data::SqlQuery SQLQuery1(Brontel);
    data::DataSetProvider PRepArticulos(SQLQuery1);
    data::ClientDataSet CRepArticulos(PRepArticulos);

    const auto start = bench::Clock::now();
    try {
        Brontel.SetConnected(false);
        Brontel.Params.SetValue("Database", argv[1]);
        Brontel.Params.SetValue("User_Name", environment("ISC_USER"));
        Brontel.Params.SetValue("password", environment("ISC_PASSWORD"));
        Brontel.SetConnected(true);

        CRepArticulos.Close();
        CRepArticulos.SetCommandText(statement);
        CRepArticulos.Open();
        const bool empty = CRepArticulos.IsEmpty();
        CRepArticulos.Close();
        Brontel.SetConnected(false);
        bench::report(start);
        return empty ? 1 : 0;
    } catch (const data::DatabaseError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
}
