// Connects through the data layer in a process of its own, the embedded engine's lock folder
// settled against the machine lock folder named on the command line (a program settles it once):
//     enginelockprobe <machine lock folder> [<database location>...]
// Prints FIREBIRD_LOCK as settled ("unset" when it is not), then for each location, on a line of
// its own, "connected" or the error's message (its line ends as blanks).
#include "chain.h"
#include "data/databaseerror.h"
#include "data/enginelock.h"

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: enginelockprobe <machine lock folder> [<database location>...]\n";
        return 2;
    }
    // The same client library that the data layer loads, settled before the data layer does it
    // against the machine's real lock folder.
    void* library = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_LOCAL);
    const auto getMaster = reinterpret_cast<Firebird::IMaster* (*)()>(
        library ? dlsym(library, "fb_get_master_interface") : nullptr);
    if (!getMaster) {
        std::cerr << "enginelockprobe: no Firebird client library\n";
        return 2;
    }
    data::firebird::SettleEngineLock(getMaster(), argv[1]);

    const char* lock = std::getenv("FIREBIRD_LOCK");
    std::cout << (lock ? lock : "unset") << '\n';
    for (int i = 2; i < argc; ++i) {
        try {
            data::SqlConnection connection(settings(argv[i]));
            connection.SetConnected(true);
            std::cout << "connected\n";
        } catch (const data::DatabaseError& error) {
            std::string message = error.message();
            std::replace(message.begin(), message.end(), '\n', ' ');
            std::cout << message << '\n';
        }
    }
    return 0;
}
