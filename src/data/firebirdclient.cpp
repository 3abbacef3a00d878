/*
 * Loads the Firebird client library and wraps its calls for the data layer. Master keeps one
 * master interface per library name and settles the embedded engine's lock folder before handing
 * the interface out. ErrorText turns a failed status into the layer's error text. Block builds
 * parameter blocks through the client's builder; each call uses a throwing Status, so a failure
 * surfaces as Firebird::FbException for Guarded to convert.
 */
#include "firebirdclient.h"

#include "enginelock.h"

#include <algorithm>
#include <dlfcn.h>
#include <map>

namespace data::firebird {

Firebird::IMaster* Master(const std::string& libraryName)
{
    // Loaded once per name for the program's life: the client keeps threads and state that an
    // unload would pull from under it.
    static std::map<std::string, Firebird::IMaster*> loaded;
    const auto known = loaded.find(libraryName);
    if (known != loaded.end())
        return known->second;

    void* library = dlopen(libraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw DatabaseError("Unable to Load " + libraryName);
    using GetMaster = Firebird::IMaster* (*)();
    const auto getMaster =
        reinterpret_cast<GetMaster>(dlsym(library, "fb_get_master_interface"));
    // A missing entry symbol and a null master get the same error, and the library is unloaded, so
    // a library that is not a Firebird client is never cached.
    Firebird::IMaster* master = getMaster ? getMaster() : nullptr;
    if (!master) {
        dlclose(library);
        throw DatabaseError("Unable to Load " + libraryName);
    }
    // Settled before the master is cached or returned, so that it comes before any attachment
    // makes the client read its configuration, which fixes the lock folder.
    SettleEngineLock(master);
    loaded.emplace(libraryName, master);
    return master;
}

std::string ErrorText(Firebird::IMaster* master, const Firebird::IStatus* status)
{
    char buffer[8192];
    const unsigned length = master->getUtilInterface()->formatStatus(
        buffer, sizeof buffer, const_cast<Firebird::IStatus*>(status));
    // The reported length may exceed what fitted, so it is clamped to the buffer.
    std::string text(buffer, std::min<size_t>(length, sizeof buffer));
    // Drops the message's trailing newlines and NULs: "I/O error\n" becomes "SQL Server Error: I/O
    // error".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\0'))
        text.pop_back();
    return "SQL Server Error: " + text;
}

Block::Block(Firebird::IMaster* master, unsigned kind) : master_(master)
{
    Status status(master_);
    builder_ = master_->getUtilInterface()->getXpbBuilder(&status, kind, nullptr, 0);
}

void Block::tag(unsigned char tag)
{
    Status status(master_);
    builder_->insertTag(&status, tag);
}

void Block::integer(unsigned char tag, int value)
{
    Status status(master_);
    builder_->insertInt(&status, tag, value);
}

void Block::text(unsigned char tag, const std::string& value)
{
    // Bytes, not a C string: a text may hold any byte of the ANSI code page.
    Status status(master_);
    builder_->insertBytes(&status, tag, value.data(), static_cast<unsigned>(value.size()));
}

std::vector<unsigned char> Block::bytes()
{
    Status status(master_);
    // The buffer belongs to the builder and lives only until it is disposed, so its bytes are
    // copied out.
    const unsigned char* buffer = builder_->getBuffer(&status);
    return {buffer, buffer + builder_->getBufferLength(&status)};
}

} // namespace data::firebird
