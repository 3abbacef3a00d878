#pragma once

// Where Firebird's embedded engine keeps its lock files in this program, and whether it may run
// at all. Internal to the data layer.

#include <firebird/Interface.h>

#include <string>

namespace data::firebird {

// The lock folder of the machine's Firebird server, as Debian sets it up. The embedded engine
// uses it too unless FIREBIRD_LOCK names another.
inline constexpr const char* machineLockFolder = "/tmp/firebird";

// Settles the embedded engine's lock folder for the rest of the program: the first call decides,
// later calls change nothing. It must come before the client library first reads its
// configuration, which fixes the lock folder for good.
// - FIREBIRD_LOCK set: left as it is.
// - The machine's lock folder open to this user (read, write and search): left unset, so that
//   the engine shares the machine server's lock manager, Firebird's standard set-up.
// - Else, with the engine in ServerMode Super, which holds each database file it opens locked
//   against every other engine: this user's private lock folder (PrivateLockFolder), made 0700
//   and checked to be a real folder of the user's own that nobody else may write.
// - Else the embedded engine does not run in this program (a location that names a server still
//   goes to that server): it would either create the machine's lock folder as this user, which
//   keeps the machine's server from starting, or open database files that other engines may
//   have open without a lock manager in common.
// The machine's lock folder itself is never created or changed.
void SettleEngineLock(Firebird::IMaster* master,
                      const std::string& machineFolder = machineLockFolder);

// This user's private lock folder: $XDG_RUNTIME_DIR/parvelo-firebird when XDG_RUNTIME_DIR is a
// folder of the user's own that nobody else may write, else /tmp/parvelo-firebird-<uid>.
std::string PrivateLockFolder();

// The client's providers that an attachment may use, as the text of its configuration item.
const char* Providers();

// Raises the reason why the embedded engine does not run here when a failed attachment's status
// says that only the embedded engine could have opened the location; returns otherwise.
void CheckEngineRefusal(const Firebird::IStatus* status);

} // namespace data::firebird
