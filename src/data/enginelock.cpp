#include "enginelock.h"

#include "asciitext.h"
#include "databaseerror.h"
#include "firebirdclient.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace data::firebird {
namespace {

// What was settled: why the embedded engine does not run in this program (empty when it runs).
struct Settled {
    bool done = false;
    std::string refusal;
};

Settled& settled()
{
    static Settled state;
    return state;
}

bool isSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

bool usableFolder(const std::string& folder)
{
    struct stat status;
    return stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           access(folder.c_str(), R_OK | W_OK | X_OK) == 0;
}

// Why the entry at that path, taken as it is (a link is not followed), is not a folder of this
// user's own that nobody else may write; empty when it is one.
std::string notOwnFolder(const std::string& folder)
{
    struct stat status;
    if (lstat(folder.c_str(), &status) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(status.st_mode))
        return "it is not a folder";
    if (status.st_uid != geteuid())
        return "it belongs to another user";
    if (status.st_mode & (S_IWGRP | S_IWOTH))
        return "other users may write in it";
    return {};
}

// Firebird's own reading of ServerMode: Super or ThreadedDedicated, and any value that it does
// not know (also none), are Super; the four names of the shared modes are not.
bool superServerMode(const std::string& mode)
{
    for (const char* shared : {"superclassic", "threadedshared", "classic", "multiprocess"})
        if (LowerAscii(mode) == shared)
            return false;
    return true;
}

std::string serverMode(Firebird::IMaster* master)
{
    const Reference<Firebird::IFirebirdConf> conf(master->getConfigManager()->getFirebirdConf());
    const char* mode = conf->asString(conf->getKey("ServerMode"));
    return mode ? mode : "";
}

} // namespace

void SettleEngineLock(Firebird::IMaster* master, const std::string& machineFolder)
{
    Settled& state = settled();
    if (state.done)
        return;
    state.done = true;
    if (isSet("FIREBIRD_LOCK") || usableFolder(machineFolder))
        return;

    // The client fixes the lock folder when it first reads its configuration, ServerMode with
    // it: the private folder is named before that. It is made only once the engine may use it.
    const std::string folder = PrivateLockFolder();
    setenv("FIREBIRD_LOCK", folder.c_str(), 1);
    const std::string mode = serverMode(master);
    const std::string refused = "Firebird's embedded engine cannot run for this user: its lock "
                                "folder " + machineFolder + " is missing or not open to this user";
    if (!superServerMode(mode)) {
        state.refusal = refused + ", and in ServerMode " + mode +
                        " a lock folder of its own would not keep the database files safe from "
                        "other engines";
        return;
    }
    std::string why;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        why = std::strerror(errno);
    else
        why = notOwnFolder(folder);
    if (!why.empty())
        state.refusal = refused + ", and its private lock folder " + folder +
                        " cannot be used: " + why;
}

std::string PrivateLockFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && notOwnFolder(runtime).empty())
        return std::string(runtime) + "/parvelo-firebird";
    return "/tmp/parvelo-firebird-" + std::to_string(geteuid());
}

const char* Providers()
{
    // A host prefix reaches the remote provider, a path without one the embedded engine. The
    // loopback provider is left out, so that a local path that the embedded engine cannot open
    // is reported as such instead of being retried on a server.
    return settled().refusal.empty() ? "Providers=Remote,Engine12" : "Providers=Remote";
}

void CheckEngineRefusal(const Firebird::IStatus* status)
{
    // With the remote provider alone, a location without a host prefix is one that no provider
    // takes.
    const intptr_t* errors = status->getErrors();
    if (!settled().refusal.empty() && errors[1] == isc_unavailable)
        throw DatabaseError(settled().refusal);
}

} // namespace data::firebird
