// The floor of a posting round trip: the same statement on the same database with nothing but
// the Firebird client's OO API. Loads the client library (the data layer too loads it on its
// first connect), attaches as the same user in the same role, opens a cursor in a read committed
// transaction, fetches every row into one buffer, commits and detaches.
//
//   bench_floor <database location> <rows>
//
// Logs in with the Firebird client's ISC_USER and ISC_PASSWORD. Prints
// "<seconds> <peak resident kB>"; exits with 1 when the result was empty.
#include "measure.h"

#include <firebird/Interface.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <vector>

using namespace Firebird;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <database location> <rows>\n", argv[0]);
        return 2;
    }
    const std::string statement = std::string("select * from contado_kolbra_nit('1/03/24', "
                                              "'31/03/24', '") + argv[2] + "')";

    const auto start = bench::Clock::now();
    void* library = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_LOCAL);
    const auto getMaster =
        library ? reinterpret_cast<IMaster* (*)()>(dlsym(library, "fb_get_master_interface"))
                : nullptr;
    if (!getMaster) {
        std::fprintf(stderr, "cannot load libfbclient.so.2\n");
        return 2;
    }
    IMaster* master = getMaster();
    ThrowStatusWrapper status(master->getStatus());
    std::size_t rows = 0;
    try {
        IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::DPB,
                                                                      nullptr, 0);
        if (const char* user = std::getenv("ISC_USER"))
            dpb->insertString(&status, isc_dpb_user_name, user);
        if (const char* password = std::getenv("ISC_PASSWORD"))
            dpb->insertString(&status, isc_dpb_password, password);
        // The role that the program's stored settings name: the server looks it up at attach.
        dpb->insertString(&status, isc_dpb_sql_role_name, "RoleName");
        dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
        IProvider* dispatcher = master->getDispatcher();
        IAttachment* attachment = dispatcher->attachDatabase(
            &status, argv[1], dpb->getBufferLength(&status), dpb->getBuffer(&status));
        dpb->dispose();

        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                     isc_tpb_rec_version, isc_tpb_wait};
        ITransaction* transaction = attachment->startTransaction(&status, sizeof tpb, tpb);
        IResultSet* cursor = attachment->openCursor(
            &status, transaction, 0, statement.c_str(), 3, nullptr, nullptr, nullptr, nullptr, 0);
        IMessageMetadata* output = cursor->getMetadata(&status);
        std::vector<unsigned char> row(output->getMessageLength(&status));
        while (cursor->fetchNext(&status, row.data()) == IStatus::RESULT_OK)
            ++rows;
        output->release();
        cursor->close(&status);
        transaction->commit(&status);
        attachment->detach(&status);
        dispatcher->release();
    } catch (const FbException& error) {
        char text[1024];
        master->getUtilInterface()->formatStatus(text, sizeof text, error.getStatus());
        std::fprintf(stderr, "%s\n", text);
        return 2;
    }
    status.dispose();
    bench::report(start);
    return rows == 0 ? 1 : 0;
}
