/*
 * Turns a connection's parameter list into ConnectOptions: text entries are trimmed or kept as
 * given, and flags, the dialect and the isolation become optional values left unset when their
 * entry is empty. A dialect that is not a whole number raises DatabaseError.
 */
#include "connectoptions.h"

#include "asciitext.h"
#include "databaseerror.h"

#include <charconv>

namespace data {
namespace {

// "TRUE" in any letter case, blanks around it allowed; nothing for an empty entry.
std::optional<bool> flag(const Params& params, const std::string& name)
{
    const std::string value = params.Value(name);
    if (value.empty())
        return std::nullopt;
    // A value of blanks only is not empty, so it gives false, not nothing; only "true" in some
    // letter case gives true.
    return LowerAscii(Trim(value)) == "true";
}

std::optional<int> number(const Params& params, const std::string& name)
{
    const std::string value = params.Value(name);
    if (value.empty())
        return std::nullopt;
    const std::string text = Trim(value);
    int result = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    // A value of blanks only trims to empty and is refused; " 3 " gives 3, while "3x" stops the
    // parse before the x and is refused.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        throw DatabaseError("'" + text + "' is not a valid integer value");
    return result;
}

std::optional<Isolation> isolation(const Params& params, const std::string& driverName)
{
    const std::string value = params.Value(driverName + " TransIsolation");
    if (value.empty())
        return std::nullopt;
    const std::string level = LowerAscii(value);
    if (level == "repeatableread")
        return Isolation::RepeatableRead;
    if (level == "dirtyread")
        return Isolation::DirtyRead;
    // Any other text gives ReadCommitted; the stored "ReadCommited" lowers to "readcommited" and
    // lands here.
    return Isolation::ReadCommitted;
}

} // namespace

ConnectOptions ReadConnectOptions(const Params& params, const std::string& driverName)
{
    ConnectOptions options;
    options.database = Trim(params.Value("Database"));
    options.userName = params.Value("User_Name");
    options.password = params.Value("Password");
    options.roleName = Trim(params.Value("RoleName"));
    options.waitOnLocks = flag(params, "WaitOnLocks");
    options.commitRetain = flag(params, "CommitRetain");
    options.serverCharSet = Trim(params.Value("ServerCharSet"));
    options.isolation = isolation(params, driverName);
    options.sqlDialect = number(params, "SqlDialect");
    return options;
}

} // namespace data
