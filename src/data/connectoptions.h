#pragma once

#include "params.h"

#include <optional>
#include <string>

namespace data {

enum class Isolation { ReadCommitted, RepeatableRead, DirtyRead };

// What the connect road makes of a connection's parameter list. An option whose entry is absent
// or empty is not set, and the client's default applies.
struct ConnectOptions {
    std::string database;          // blanks and control characters at both ends dropped
    std::string userName;          // as given
    std::string password;          // as given; sent only when non-empty
    std::string roleName;          // trimmed; none when empty
    std::optional<bool> waitOnLocks;
    std::optional<bool> commitRetain;
    std::string serverCharSet;     // trimmed; none when empty
    std::optional<Isolation> isolation;
    std::optional<int> sqlDialect;
};

// Reads the options from the parameter list; the isolation entry is named by the driver
// ("<driverName> TransIsolation"). Raises DatabaseError for a number that is not a whole number.
ConnectOptions ReadConnectOptions(const Params& params, const std::string& driverName);

} // namespace data
