#pragma once

// An open connection to a database, as the connection and its queries share it. Internal to the
// data layer.

#include "connectoptions.h"
#include "firebirdclient.h"

#include <vector>

namespace data {

class Session {
public:
    // Attaches to the database of the options; raises DatabaseError on failure.
    Session(Firebird::IMaster* master, const ConnectOptions& options);
    // Ends a transaction kept open by commit retaining, then detaches; raises nothing.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Firebird::IMaster* master() const { return master_; }
    Firebird::IAttachment* attachment() const { return attachment_.get(); }
    unsigned dialect() const { return dialect_; }

    // A transaction for one statement, with the connection's isolation and lock waiting: the one
    // that commit retaining kept open, or a new one. The caller owns it until it hands it back
    // through commit().
    Firebird::ITransaction* begin();
    // Commits the statement's work: commit retaining (the transaction then serves the next
    // statement) when the connection's options ask for it, else a full commit.
    void commit(Firebird::ITransaction* transaction);

private:
    Firebird::IMaster* master_;
    firebird::Handle<Firebird::IAttachment> attachment_;
    firebird::Handle<Firebird::ITransaction> retained_;
    std::vector<unsigned char> tpb_;
    unsigned dialect_;
    bool commitRetain_;
};

} // namespace data
