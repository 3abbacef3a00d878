#include "session.h"

#include "enginelock.h"

#include "platform/text.h"

namespace data {
namespace {

using Firebird::CheckStatusWrapper;

std::vector<unsigned char> transactionBlock(Firebird::IMaster* master,
                                            const ConnectOptions& options)
{
    firebird::Block tpb(master, Firebird::IXpbBuilder::TPB);
    tpb.tag(isc_tpb_write);
    if (options.isolation.value_or(Isolation::ReadCommitted) == Isolation::RepeatableRead) {
        tpb.tag(isc_tpb_concurrency);
    } else {
        // Firebird has no dirty read: read committed is the nearest it offers.
        tpb.tag(isc_tpb_read_committed);
        tpb.tag(isc_tpb_rec_version);
    }
    tpb.tag(options.waitOnLocks.value_or(true) ? isc_tpb_wait : isc_tpb_nowait);
    return tpb.bytes();
}

} // namespace

Session::Session(Firebird::IMaster* master, const ConnectOptions& options)
    : master_(master),
      attachment_(master, &Firebird::IAttachment::detach<CheckStatusWrapper>),
      retained_(master, &Firebird::ITransaction::commit<CheckStatusWrapper>),
      dialect_(static_cast<unsigned>(options.sqlDialect.value_or(3))),
      commitRetain_(options.commitRetain.value_or(false))
{
    firebird::Guarded(master_, [&] {
        tpb_ = transactionBlock(master_, options);

        firebird::Block dpb(master_, Firebird::IXpbBuilder::DPB);
        dpb.text(isc_dpb_config, firebird::Providers());
        if (!options.userName.empty())
            dpb.text(isc_dpb_user_name, options.userName);
        // Without a password the client takes the one of its environment (ISC_PASSWORD).
        if (!options.password.empty())
            dpb.text(isc_dpb_password, options.password);
        if (!options.roleName.empty())
            dpb.text(isc_dpb_sql_role_name, options.roleName);
        // Without a connection character set the server passes 8-bit text unchanged.
        if (!options.serverCharSet.empty())
            dpb.text(isc_dpb_lc_ctype, options.serverCharSet);
        dpb.integer(isc_dpb_sql_dialect, static_cast<int>(dialect_));
        const std::vector<unsigned char> block = dpb.bytes();

        // The location is 8-bit text; the client takes a file name (its own, or the one that it
        // hands to a server) in the encoding of the system's file names.
        const std::string location =
            platform::toFileSystem(options.database).value_or(options.database);
        firebird::Status status(master_);
        firebird::Reference<Firebird::IProvider> dispatcher(master_->getDispatcher());
        try {
            attachment_.reset(dispatcher->attachDatabase(&status, location.c_str(),
                                                         static_cast<unsigned>(block.size()),
                                                         block.data()));
        } catch (const Firebird::FbException& error) {
            firebird::CheckEngineRefusal(error.getStatus());
            throw;
        }
    });
}

Session::~Session() = default;

Firebird::ITransaction* Session::begin()
{
    if (retained_)
        return retained_.take();
    return firebird::Guarded(master_, [&] {
        firebird::Status status(master_);
        return attachment_->startTransaction(&status, static_cast<unsigned>(tpb_.size()),
                                             tpb_.data());
    });
}

void Session::commit(Firebird::ITransaction* transaction)
{
    firebird::Guarded(master_, [&] {
        firebird::Status status(master_);
        if (commitRetain_) {
            transaction->commitRetaining(&status);
            retained_.reset(transaction);
        } else {
            transaction->commit(&status);
        }
    });
}

} // namespace data
